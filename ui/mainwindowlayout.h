#pragma once

#include "layout.h"

// The main window's controls, in tab order. The pictures' descriptions are
// the texts they show, read from the picture generator's own data.
namespace ui::mainwindowlayout {

inline constexpr ControlRow countBox{
    "countBox", nullptr, {6600, 1080, 1455, 615}, "Sayı", "Okunan dua sayısı", 0, false};
inline constexpr ControlRow sayButton{
    "sayButton", "Say", {6600, 2160, 1455, 375}, "Say", "Bir okuma sayar", 1, false};
inline constexpr ControlRow resetButton{
    "resetButton", "Sil", {6600, 2760, 1455, 375}, "Sil", "Sayıyı sıfırlar", 2, false};
inline constexpr ControlRow closeButton{
    "closeButton", "Kapat", {6600, 3960, 1455, 375}, "Kapat", "Programı kapatır", 3, false};
// Sizes itself to its picture plus the frame: 6120 by 3660 twips.
inline constexpr ControlRow arabicPicture{
    "arabicPicture", nullptr, {240, 1320, 6120, 3660}, "Duanın Arapçası", nullptr, 4, false};
inline constexpr ControlRow readingPicture{"readingPicture",
                                           nullptr,
                                           {240, 5160, 6135, 2655},
                                           "Duanın Latin harfleriyle okunuşu",
                                           nullptr,
                                           5,
                                           false};
inline constexpr ControlRow basmalaPicture{
    "basmalaPicture", nullptr, {240, 120, 6135, 1095}, "Besmele", nullptr, 6, false};
inline constexpr ControlRow helpButton{
    "helpButton", "Yardım", {6600, 3360, 1455, 375}, "Yardım", "Yardım penceresini açar", 7, false};
// Holds the author's name, which the window writes before it shows.
inline constexpr ControlRow authorLine{
    "authorLine", "Text2", {6480, 8040, 1575, 255}, "Yazar", nullptr, 8, true};

inline constexpr ControlRow controls[] = {countBox,       sayButton,     resetButton,
                                          closeButton,    arabicPicture, readingPicture,
                                          basmalaPicture, helpButton,    authorLine};

inline constexpr WindowLayout window{"MainWindow", 8160, 8355, controls};

} // namespace ui::mainwindowlayout
