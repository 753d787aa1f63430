#pragma once

// The process-wide slots through which a lower layer or an earlier feature
// folder reaches what it cannot know (a screen of a later folder, a service,
// a device): openers, factories, hooks, UI interfaces. Each slot registers
// itself beside its own definition, at static initialisation, so the list of
// them is made by the definitions and nothing else has to be kept in step.
// The program's wiring (shell/TillSeams.h) fills them; its check walks this
// list.
//
// A registration sits in the source file that holds the slot's storage, so
// whatever fills or reads the slot links the registration into the program
// too, also where the libraries are static and the linker keeps only the
// objects something refers to.

#include <QString>
#include <functional>
#include <vector>

namespace core {

struct SeamSlot {
    QString name;                   // the slot as the code names it
    std::function<bool()> isFilled; // whether something is in it now
    std::function<void()> clear;    // empties it
};

// Every registered slot, in registration order.
const std::vector<SeamSlot>& seamSlots();

// Adds a slot to the list; answers true, to initialise a file-scope constant.
bool registerSeam(QString name, std::function<bool()> isFilled, std::function<void()> clear);

// Filled and emptied, for the usual kinds of slot: a std::function, a plain
// or a shared pointer.
template <class T>
bool seamHolds(const T& slot)
{
    return static_cast<bool>(slot);
}
template <class T>
void seamEmpty(T& slot)
{
    slot = T{};
}

} // namespace core

#define TILL_SEAM_JOIN2(a, b) a##b
#define TILL_SEAM_JOIN(a, b) TILL_SEAM_JOIN2(a, b)

// One line beside a slot's definition, at namespace scope: `slot` is an
// expression that names the slot's storage (`g_requestUi`,
// `memberPageOpeners().addVip`).
#define TILL_SEAM(name, slot)                                                                                      \
    [[maybe_unused]] static const bool TILL_SEAM_JOIN(tillSeamRegistered, __COUNTER__) = ::core::registerSeam(      \
        QStringLiteral(name), [] { return ::core::seamHolds(slot); }, [] { ::core::seamEmpty(slot); })

// The same for a slot that says itself whether it is filled and how it empties.
#define TILL_SEAM_WITH(name, isFilled, clear)                                                                      \
    [[maybe_unused]] static const bool TILL_SEAM_JOIN(tillSeamRegistered, __COUNTER__) =                           \
        ::core::registerSeam(QStringLiteral(name), isFilled, clear)
