#pragma once
// What a screen reader reads for the skinned windows' controls whose words are painted into
// the skin's pictures: a name (and a description where the name is not enough) from the
// language tables for each control, found by the control's object name, set again whenever
// the window takes another language. Indicators that only show a state leave the Tab order.
// Each window calls it once its controls exist and after each change of language.

class QWidget;

namespace tessera {

class LanguageTables;

void applyAccessibleNames(QWidget& window, const LanguageTables& lang, int index);

}  // namespace tessera
