// The texts of the one document type, split from its template string.
#pragma once
#include <QString>

namespace studio {

struct DocumentTemplateTexts {
  QString windowTitle;
  QString docName;        // stem of untitled documents ("Untitle")
  QString fileNewName;
  QString filterName;     // "BrisBasic Files (*.brb)"
  QString filterExt;      // ".brb"
  QString regFileTypeId;
  QString regFileTypeName;

  static DocumentTemplateTexts FromString(const QString& text);
  // The current template's texts (string 130).
  static DocumentTemplateTexts Current();
  // The name of the n-th untitled document (from 1).
  QString UntitledName(int n) const { return docName + QString::number(n); }
};

}  // namespace studio
