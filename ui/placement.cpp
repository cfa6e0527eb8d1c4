/*
 * Gives each control its name, place and accessible texts from its layout row, then chains Tab
 * through the controls in row order. setTabOrder finds each control by its row's name, so
 * placeControl must have named it first.
 */
#include "placement.h"

#include "twips.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace ui {

QString rowText(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

void placeControl(QWidget* widget, const ControlRow& row) {
    widget->setObjectName(QString::fromUtf8(row.name));
    widget->setGeometry(twipsRect(row.place));
    widget->setAccessibleName(rowText(row.accessibleName));
    // A row with no description leaves the widget's own description alone.
    if (row.description)
        widget->setAccessibleDescription(rowText(row.description));
}

void setTabOrder(QWidget* window, const WindowLayout& layout) {
    std::vector<const ControlRow*> rows;
    for (const ControlRow& row : layout.controls)
        rows.push_back(&row);
    // A stable sort keeps rows that share a tab index in layout order.
    std::stable_sort(rows.begin(), rows.end(), [](const ControlRow* a, const ControlRow* b) {
        return a->tabIndex < b->tabIndex;
    });
    QWidget* previous = nullptr;
    for (const ControlRow* row : rows) {
        auto* control =
            window->findChild<QWidget*>(QString::fromUtf8(row->name), Qt::FindDirectChildrenOnly);
        // A row with no matching direct child is skipped, and the Tab chain runs on past it.
        if (!control)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace ui
