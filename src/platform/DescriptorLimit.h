// DescriptorLimit: the process's limit on open files, raised at start, and the descriptors it leaves.
#pragma once

#include <cstdint>
#include <optional>

namespace vsm {

// The soft limit on open files RaiseDescriptorLimit raises to, where the hard limit lets it: the
// soft limit desktops and service managers give programs by default. A library still waiting on
// its descriptors with select() cannot watch one numbered 1024 or more (FD_SETSIZE), so a higher
// soft limit would only let such a descriptor be made; and programs the game starts (a browser,
// through OpenURL) inherit the limit, which stays the one they are used to.
constexpr uint64_t DESCRIPTOR_LIMIT_WANTED = 1024;

// Raises the soft limit on open files (RLIMIT_NOFILE) to DESCRIPTOR_LIMIT_WANTED, or to the hard
// limit when that is lower, before the program opens anything, as programs that hold many files
// do: a launcher or a shell may start the game with a soft limit far below what it holds at its
// busiest. A soft limit already as high or higher is left as it is,
// never lowered. Called first of the start's settings (ApplyStartSettings), before the standard
// descriptors are made open, which may need the room. When the limit cannot be read or set it is
// left as it is; the start's own check of the descriptors left (FreeDescriptors) tells the player
// when that is too few.
void RaiseDescriptorLimit();

// The soft limit on open files in force (UINT64_MAX when there is none); nullopt when it cannot be
// read.
std::optional<uint64_t> DescriptorLimit();

// How many descriptor numbers below the soft limit are free, counted up to atMost (the count stops
// there); descriptors the program inherited count as taken. nullopt when the limit cannot be read.
std::optional<uint64_t> FreeDescriptors(uint64_t atMost);

} // namespace vsm
