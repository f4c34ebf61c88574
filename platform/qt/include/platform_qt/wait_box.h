// The wait box of the Qt programs: one centred line saying what runs, in a
// box that holds the input while the work goes on and counts as it goes.
#pragma once
#include <QString>

class QDialog;
class QWidget;

namespace plat::qt {

// A wait box not yet shown, titled `title`, whose one label (named
// `labelName`) says `text`; owned by the window on top (BoxOwner of
// `fallback`), deleted once closed. ShowWaitBox (box_owner.h) shows it.
QDialog* NewWaitBox(const QString& title, const QString& labelName, const QString& text, QWidget* fallback);

// The box's next text, painted at once: the work goes on without the event
// loop, and nothing it does runs meanwhile.
void SetWaitText(QDialog* box, const QString& text);

}  // namespace plat::qt
