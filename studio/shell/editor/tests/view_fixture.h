// A source view on its own, without document or frame, holding a given text.
#pragma once
#include <memory>

#include "brb_view.h"
#include "custom_edit_ctrl.h"
#include "fake_services.h"

namespace editor::testing {

// A view with no parent; the unique_ptr owns it, and the edit control belongs to the view.
struct LoneView {
  FakeServices fake;
  std::unique_ptr<CbrbView> view;
  CCustomEditCtrl* control = nullptr;

  explicit LoneView(const QString& text = {}) { Open(text); }

  // Each call builds a new view, so settings changed in the fake after construction take effect on
  // the next Open.
  void Open(const QString& text) {
    view = std::make_unique<CbrbView>(fake.services, nullptr);
    control = view->EditControl();
    view->resize(600, 400);
    view->show();
    view->OnInitialUpdate();
    control->setText(text);
    // The outline is parsed at once, so fold levels exist without running the event loop.
    control->ReparseOutline();
  }

  void Select(int anchor, int caret) {
    // The anchor goes first, so a caret below the anchor gives a reversed selection.
    control->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor),
                           static_cast<long>(caret));
  }
  int Anchor() const { return static_cast<int>(control->SendScintilla(QsciScintillaBase::SCI_GETANCHOR)); }
  int Caret() const { return control->CaretPosition(); }
};

}  // namespace editor::testing
