#pragma once

#include "layout.h"

#include <QString>

class QWidget;

namespace ui {

// A row's text as Qt takes it; empty for none.
QString rowText(const char* text);

// Gives widget the row's object name, place and accessible texts.
void placeControl(QWidget* widget, const ControlRow& row);

// Orders Tab among the window's controls by the rows' tab positions.
void setTabOrder(QWidget* window, const WindowLayout& layout);

} // namespace ui
