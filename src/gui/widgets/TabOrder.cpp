#include "gui/widgets/TabOrder.h"

#include <QWidget>

namespace tessera {
namespace {

// True for a part of a focus-taking control inside `container` (a list's viewport, a
// combo box's field): the control moves with it.
bool partOfAControl(const QWidget& container, const QWidget& w) {
    for (const QWidget* up = w.parentWidget(); up && up != &container; up = up->parentWidget()) {
        if (up->focusPolicy() != Qt::NoFocus || up->focusProxy() == &w) return true;
    }
    return false;
}

// The controls inside `container` that take the focus, in the chain's present order.
std::vector<QWidget*> controlsInside(QWidget& container) {
    std::vector<QWidget*> inside;
    for (QWidget* w = container.nextInFocusChain(); w != &container; w = w->nextInFocusChain()) {
        if (container.isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus &&
            !partOfAControl(container, *w))
            inside.push_back(w);
    }
    return inside;
}

}  // namespace

void chainTabOrder(const std::vector<QWidget*>& stops) {
    std::vector<QWidget*> order;
    for (QWidget* stop : stops) {
        if (!stop) continue;
        if (stop->focusPolicy() == Qt::NoFocus && !stop->focusProxy()) {
            const std::vector<QWidget*> inside = controlsInside(*stop);
            order.insert(order.end(), inside.begin(), inside.end());
        } else {
            order.push_back(stop);
        }
    }
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace tessera
