// The symbols that formal parameters enter, driven on the production itself.
#include <gtest/gtest.h>

#include "parser_probe.h"

namespace brisbc {
namespace {

TEST(Parameters, SymbolsKeepByReferenceCodesAndStringSizes) {
  ParserProbe probe("ByRef s As String * 8, ByVal n As Word, ByRef r As Long, ByRef t As String * 100, ByRef a() As Byte)");
  EXPECT_EQ(probe.FormalParameters(),
            "unsigned char *s,unsigned int n,long *r,unsigned char *t,unsigned char *a");
  EXPECT_EQ(probe.LookaheadKind(), kRParen);
  // A string in any position has one dimension of its length plus 1 and keeps the length itself.
  for (const auto& [name, length] : {std::pair<const char*, int>{"s", 8}, {"t", 100}}) {
    const CSymbol* s = probe.Find(name);
    EXPECT_EQ(s->type, kTypeString) << name;
    EXPECT_EQ(s->dimensions, std::vector<std::int32_t>{length + 1}) << name;
    EXPECT_EQ(s->stringLength, length) << name;
  }
  EXPECT_EQ(probe.Find("n")->type, kTypeWord);
  EXPECT_EQ(probe.Find("r")->type, kTypeLong + 100);
  EXPECT_EQ(probe.Find("a")->type, kTypeByte);
}

}  // namespace
}  // namespace brisbc
