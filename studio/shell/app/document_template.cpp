/*
 * Splits the template string at line feeds into the seven texts, in the order the struct declares
 * them.
 */
#include "app/document_template.h"

#include <QStringList>

#include "common/string_table.h"

namespace studio {

DocumentTemplateTexts DocumentTemplateTexts::FromString(const QString& text) {
  const QStringList parts = text.split(u'\n');
  // "a\nb" gives windowTitle "a" and docName "b", and the rest empty; parts past the seventh are
  // ignored.
  auto part = [&](int i) { return i < parts.size() ? parts[i] : QString(); };
  return {part(0), part(1), part(2), part(3), part(4), part(5), part(6)};
}

DocumentTemplateTexts DocumentTemplateTexts::Current() { return FromString(LoadString(ids::kDocumentTemplate)); }

}  // namespace studio
