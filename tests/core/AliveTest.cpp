#include "core/Alive.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Alive, AnswersWhetherTheObjectThatStartedTheStepStillExists)
{
    auto screen = std::make_unique<QObject>();
    const core::Alive alive(screen.get());
    const core::Alive copy = alive; // as captured by a callback
    EXPECT_TRUE(alive);

    screen.reset();
    EXPECT_FALSE(alive);
    EXPECT_FALSE(copy);

    // No object: nothing that can go away.
    const core::Alive none(nullptr);
    EXPECT_TRUE(none);
}
