#include "program_generator.h"

#include <vector>

namespace brisbc_bench {

namespace {

using Lines = std::vector<std::string>;

std::string N(int k) { return std::to_string(k); }

void Add(Lines& out, const Lines& block) { out.insert(out.end(), block.begin(), block.end()); }

// The globals one procedure `k` works on; every procedure brings its own few.
Lines Globals(int k) {
  return {"Dim total" + N(k) + " As Integer", "Dim label" + N(k) + " As String * 16",
          "Dim table" + N(k) + "(9) As Byte"};
}

// A Function with locals, a loop holding an If chain, a Select, a Do loop,
// string work and calls of the Function and the Sub before it.
Lines Function(int k) {
  const std::string K = N(k);
  Lines f = {
      "Function calc" + K + "(ByVal a As Integer, ByVal b As Integer) As Integer",
      "    Dim n As Integer",
      "    Dim i As Integer",
      "    Dim w As Word",
      "    Dim s As String * 16",
      "    Dim t As String * 16",
      "    n = a + b * " + N(k % 7 + 2),
      "    w = 0",
      "    s = \"item" + K + "\"",
      "    For i = 1 To " + N(k % 20 + 5),
      "        n = n + i * 3 - (a \\ 2)",
      "        If n > 1000 Then",
      "            n = n - 500",
      "        ElseIf n < 0 Then",
      "            n = 0",
      "        Else",
      "            w = w + 1",
      "        End If",
      "        table" + K + "(i Mod 10) = i",
      "    Next",
      "    Select Case n",
      "    Case 1, 2",
      "        t = s + \"!\"",
      "    Case 3",
      "        total" + K + " = total" + K + " + n",
      "    Case Else",
      "        t = \"other\"",
      "    End Select",
      "    Do While n > 10",
      "        n = n \\ 2",
      "    Loop",
      "    label" + K + " = t",
  };
  if (k > 0) Add(f, {"    n = calc" + N(k - 1) + "(n, " + K + ")", "    update" + N(k - 1) + "(n, 3)"});
  Add(f, {"    Return n + w", "End Function"});
  return f;
}

// A Sub taking a value by reference, with nested loops and a Do Until.
Lines Sub(int k) {
  const std::string K = N(k);
  return {
      "Sub update" + K + "(ByRef v As Integer, ByVal d As Byte)",
      "    Dim i As Integer",
      "    Dim j As Integer",
      "    Dim m As Long",
      "    Dim name As String * 12",
      "    m = 0",
      "    For i = 0 To 9",
      "        For j = 1 To d",
      "            m = m + i * j",
      "        Next j",
      "        If m > 5000 Then m = m \\ 3",
      "    Next i",
      "    Do Until v > 100",
      "        v = v + d + 1",
      "        If v = 50 Then",
      "            name = \"half\"",
      "        End If",
      "    Loop",
      "    Select Case d",
      "    Case 0",
      "        name = \"none\"",
      "    Case 1, 2, 3",
      "        name = label" + K + " + \"+\"",
      "    Case Else",
      "        total" + K + " = total" + K + " - 1",
      "    End Select",
      "    label" + K + " = name",
      "End Sub",
  };
}

}  // namespace

std::string GenerateProgram(int lines) {
  // Each group is its globals, one Function and one Sub.
  const int groupLines = static_cast<int>(Globals(0).size() + Function(1).size() + Sub(0).size());
  const int mainLines = 4;  // header, two locals, end
  Lines out;
  int groups = 0;
  for (int k = 0; static_cast<int>(out.size()) + groupLines + mainLines <= lines; ++k) {
    Add(out, Globals(k));
    Add(out, Function(k));
    Add(out, Sub(k));
    ++groups;
  }
  Add(out, {"Sub Main()", "    Dim r As Integer", "    Dim d As Byte"});
  // Main fills the remainder with calls of the Functions and Subs and plain arithmetic.
  for (int k = 0; static_cast<int>(out.size()) + 1 < lines; ++k) {
    const std::string g = groups > 0 ? N(k / 3 % groups) : "";
    if (groups > 0 && k % 3 == 0)
      out.push_back("    r = calc" + g + "(r, " + N(k % 100) + ")");
    else if (groups > 0 && k % 3 == 1)
      out.push_back("    update" + g + "(r, " + N(k % 100) + ")");
    else
      out.push_back("    r = r + " + N(k % 1000) + " * 2");
  }
  out.push_back("End Sub");
  std::string text;
  for (const std::string& l : out) text += l + "\r\n";
  return text;
}

}  // namespace brisbc_bench
