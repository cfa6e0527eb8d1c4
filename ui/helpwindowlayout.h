#pragma once

#include "layout.h"

// The help window's controls, in tab order. The boxes' texts are filled
// each time the window is built.
namespace ui::helpwindowlayout {

inline constexpr ControlRow instructionsBox{
    "instructionsBox", nullptr, {240, 120, 9135, 3615}, "Kullanım", nullptr, 0, true};
inline constexpr ControlRow closeButton{
    "closeButton", "Kapat", {3840, 6720, 1455, 375}, "Kapat", "Yardım penceresini kapatır", 1,
    false};
// Lies over the lower part of instructionsBox and reads as one more item of its list.
inline constexpr ControlRow troubleBox{
    "troubleBox", nullptr, {360, 2760, 8895, 855}, "Sorun giderme", nullptr, 2, true};
inline constexpr ControlRow readingRulesBox{
    "readingRulesBox", nullptr, {240, 3960, 9135, 1935}, "Okuma kuralları", nullptr, 3, true};
inline constexpr ControlRow contactLine{
    "contactLine", nullptr, {240, 6120, 9135, 375}, "İletişim", nullptr, 4, true};

inline constexpr ControlRow controls[] = {instructionsBox, closeButton, troubleBox, readingRulesBox,
                                          contactLine};

inline constexpr WindowLayout window{"HelpWindow", 9630, 7290, controls};

} // namespace ui::helpwindowlayout
