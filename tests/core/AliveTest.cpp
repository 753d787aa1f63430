#include "core/Alive.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Alive, AnswersWhetherTheObjectThatStartedTheStepStillExists)
{
    auto screen = std::make_unique<QObject>();
    const core::Alive alive(screen.get());
    const core::Alive copy = alive; // as captured by a callback
    EXPECT_TRUE(alive);
    EXPECT_EQ(alive.get(), screen.get());

    screen.reset();
    EXPECT_FALSE(alive);
    EXPECT_FALSE(copy);
    EXPECT_EQ(alive.get(), nullptr);

    // No object: nothing that can go away.
    const core::Alive none(nullptr);
    EXPECT_TRUE(none);
    EXPECT_EQ(none.get(), nullptr);
}
