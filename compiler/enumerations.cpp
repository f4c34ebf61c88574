/*
 * Parses an enumeration block and emits it as a C enum. Each member becomes the enum name, an
 * underscore and the member name, and an optional initializer copies the parsed expression's text
 * after "=". A comma goes before every member but the first, so none trails the list.
 */
#include "parser.h"
#include "types.h"

namespace brisbc {

// Enum = "enum" Identifier StatementEnd EnumMember {EnumMember} "end" "enum"
// EnumMember = Identifier ["=" Expression] StatementEnd
void CParser::ParseEnum() {
  Expect(kEnum);
  code_->EmitLine("enum {", true, lastToken_->line);
  std::string enumName, source;
  ParseIdentifier(enumName, source);
  symbols_->NewObj(enumName, kKindEnum, 0);
  ParseStatementEnd();
  bool first = true;
  do {
    std::string member;
    ParseIdentifier(member, source);
    if (!first) code_->EmitLine(",", false, lastToken_->line);
    first = false;
    code_->EmitText(enumName + "_" + member, true);
    if (LookaheadIs(kEqual)) {
      Get();
      int sign, type;
      ParseExpression(sign, type, 0);
      code_->EmitText("=" + lastExprText_, false);
    }
    ParseStatementEnd();
  } while (LookaheadIs(kIdentifier));
  Expect(kEnd);
  code_->EmitLine("", false, lastToken_->line);
  Expect(kEnum);
  code_->EmitLine("};", true, lastToken_->line);
}

}  // namespace brisbc
