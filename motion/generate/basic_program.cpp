#include "generate/basic_program.h"

#include <QFile>
#include <cstdio>

#include "common/motion_paths.h"
#include "common/motion_strings.h"
#include "continuous/action_list_file.h"
#include "kits/kit_table.h"
#include "platform/binio.h"

namespace motion {

namespace {

// Plays one item: loads the frames of the modules that take part, then starts them, then waits.
constexpr char kSetFrameRunRoutine[] =
    "Sub SetFrameRun(wFrameM0 As Byte, wFrameM1 As Byte, bEn0 As Byte, bEn1 As Byte, wDelay As Word)\n"
    "\tIf (bEn0=1) And (bEn1=0) Then\n"
    "\t\tmySer0.LoadFrame(wFrameM0)\n"
    "\t\tmySer0.RunAllServo()\n"
    "\tElseif (bEn0=0) And (bEn1=1) Then\n"
    "\t\tmySer1.LoadFrame(wFrameM1)\n"
    "\t\tmySer1.RunAllServo()\n"
    "\tElseif (bEn0=1) And (bEn1=1) Then\n"
    "\t\tmySer0.LoadFrame(wFrameM0)\n"
    "\t\tmySer1.LoadFrame(wFrameM1)\n"
    "\t\tmySer0.RunAllServo()\n"
    "\t\tmySer1.RunAllServo()\n"
    "\tEnd If\n"
    "\n"
    "\tPause wDelay\n"
    "End Sub\n";
static_assert(sizeof kSetFrameRunRoutine - 1 == 436);

template <typename... Args>
void Append(std::string& out, const char* format, Args... args) {
  char line[256];
  const int n = std::snprintf(line, sizeof line, format, args...);
  out.append(line, static_cast<std::size_t>(std::min<int>(n, sizeof line - 1)));
}

struct ItemValues {
  int f0, f1, e0, e1, d;
};

ItemValues Derive(const GenerationInput& in, const ActionItemCells& item) {
  return {ScanFrameNumber(item.frame0Text), ScanFrameNumber(item.frame1Text), in.run0 && item.check0 ? 1 : 0,
          in.run1 && item.check1 ? 1 : 0, ScanDelay(item.delayText)};
}

// The bus ids the two Peripheral lines declare. A module kept off may hold the
// other's id, but the program declares both and no two peripherals may share an
// address: the one that is off (module 1 when both are) is declared at the
// lowest id the other does not hold. Its items never run it.
std::array<int, 2> DeclaredIds(const GenerationInput& in) {
  if (in.id0 != in.id1 || (in.run0 && in.run1)) return {in.id0, in.id1};
  const int free = in.id0 == 0 ? 1 : 0;
  return in.run1 ? std::array<int, 2>{free, in.id1} : std::array<int, 2>{in.id0, free};
}

void AppendHead(std::string& out, const GenerationInput& in) {
  const std::array<int, 2> ids = DeclaredIds(in);
  Append(out, "Peripheral mySer0 As %s @ %d\n", PeripheralTypeName(in.kind0), ids[0]);
  Append(out, "Peripheral mySer1 As %s @ %d\n\n", PeripheralTypeName(in.kind1), ids[1]);
  out += "Sub Main()\n\tInitial()\n\n";
  out += in.repeat ? "\tDo\n" : "\t'Do\n";
}

void AppendItem(std::string& out, int i, const ItemValues& v) {
  if (i % 10 == 0) Append(out, "\t\t'Action %d-%d\n", i + 1, i + 10);
  Append(out, "\t\tSetFrameRun(%d, %d, %d, %d, %d)\n", v.f0, v.f1, v.e0, v.e1, v.d);
}

void AppendTail(std::string& out, const GenerationInput& in) {
  out += in.repeat ? "\tLoop\nEnd Sub\n\n" : "\t'Loop\nEnd Sub\n\n";
  out += "Sub Initial()\n";
  for (int m = 0; m < 2; ++m) {
    for (int c = 0; c < 16; ++c) {
      Append(out, "\tmySer%d.SetPosOffset(%d, %d)\n", m, c, in.offsets[static_cast<std::size_t>(m)][static_cast<std::size_t>(c)]);
      if (c % 4 == 3) out += "\n";
    }
  }
  out += "End Sub\n\n";
  out += kSetFrameRunRoutine;
}

// The file's bytes: every line end a carriage return and a line feed.
QByteArray WithCrLf(const std::string& text) {
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(text.size() + text.size() / 16));
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// The whole program replaces the old one at once: a failed write leaves the old file whole.
bool WriteProgramFile(const QString& path, const std::string& text) {
  return plat::WriteFileAtomic(QFile::encodeName(path).toStdString(), Bytes(WithCrLf(text)));
}

// A file the platform's writer could not make, with its reason.
GenerationResult Failed(const QString& path) { return {path, QString::fromStdString(plat::WriteFailureReason())}; }

// A list its own load would refuse, with the load's reason in the editor's language.
GenerationResult TooLarge(const QString& path) { return {path, LoadString(ids::kFileTooLarge)}; }

struct ActionListOfInput {
  ActionListHeader header;
  std::vector<QString> entries;
};

ActionListOfInput ActionListOf(const GenerationInput& input, const ItemProgress& progress) {
  ActionListOfInput list;
  list.header.run0 = input.run0;
  list.header.id0 = input.id0;
  list.header.run1 = input.run1;
  list.header.id1 = input.id1;
  list.header.repeat = input.repeat;
  list.entries.reserve(input.items.size());
  for (const ActionItemCells& item : input.items) {
    if (progress) progress(static_cast<int>(list.entries.size()));
    const ItemValues v = Derive(input, item);
    list.entries.push_back(FormatFramesEntry(item.frame0Text, v.e0, item.frame1Text, v.e1, v.d));
  }
  return list;
}

GenerationResult Write(const ActionListOfInput& list, const QString& actionListPath) {
  switch (WriteActionList(actionListPath, list.header, list.entries)) {
    case ActionListWrite::kWritten: return {};
    case ActionListWrite::kTooLarge: return TooLarge(actionListPath);
    case ActionListWrite::kFailed: break;
  }
  return Failed(actionListPath);
}

}  // namespace

const char* PeripheralTypeName(int kind) {
  if (kind == kind::kStrider8) return "ServoStrider8";
  if (kind == kind::kHelmsman8) return "ServoStrider8A";
  return "ServoStriderA";
}

std::string BasicProgramText(const GenerationInput& input, int first, int last) {
  std::string out;
  AppendHead(out, input);
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(input.items.size()) - 1);
  for (int i = first; i <= last; ++i) AppendItem(out, i, Derive(input, input.items[static_cast<std::size_t>(i)]));
  AppendTail(out, input);
  return out;
}

GenerationResult GenerateBasicProgram(const GenerationInput& input, const QString& programPath,
                                      const QString& actionListPath, const ItemProgress& progress) {
  // A list whose file its own load would refuse is told before anything is
  // written: both old files stay.
  const ActionListOfInput list = ActionListOf(input, progress);
  if (!ActionListFits(list.header, list.entries)) return TooLarge(actionListPath);
  // The program and the list go together: the program is written in full
  // beside its place first and takes it only once the list is in place, so a
  // list that cannot be written leaves the old program with the old list.
  const QByteArray bytes = WithCrLf(BasicProgramText(input, 0, static_cast<int>(input.items.size()) - 1));
  plat::AtomicFile program(QFile::encodeName(programPath).toStdString());
  if (!program.Ok() || !program.Write(Bytes(bytes))) return Failed(programPath);
  if (const GenerationResult written = Write(list, actionListPath); !written.Ok()) return written;
  if (!program.Commit()) return Failed(programPath);
  return {};
}

GenerationResult WriteActionListOf(const GenerationInput& input, const QString& actionListPath,
                                   const ItemProgress& progress) {
  return Write(ActionListOf(input, progress), actionListPath);
}

GenerationResult GenerateBasicProgram(const GenerationInput& input, const QString& rangePath, int from, int to) {
  if (!WriteProgramFile(rangePath, BasicProgramText(input, from, to))) return Failed(rangePath);
  return {};
}

QString RangeProgramPath(const QString& programPath, const QString& continuousFrameName, int from, int to) {
  const QString name =
      QStringLiteral("~~%1_%2_%3.brb").arg(continuousFrameName.left(std::max<qsizetype>(0, continuousFrameName.size() - 4))).arg(from).arg(to);
  return ReplaceFileName(programPath, name);
}

}  // namespace motion
