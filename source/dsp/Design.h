#pragma once

#include <array>

// Which design realises the absorption curve: the Design parameter's choice. A new design is a
// new value here, its name in designChoices, and its designer.
namespace farsound
{
enum class Design
{
    classic,
    precise
};

// The choices' names, in the order of their stored index. Projects saved before the choice
// existed load as Classic.
constexpr std::array<const char*, 2> designChoices { "Classic", "Precise" };
} // namespace farsound
