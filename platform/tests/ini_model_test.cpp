// The INI functions against a plain model of their rules: the file as bytes,
// split into lines again and searched from its start at every call. Generated
// files (duplicate sections and keys in other cases, comments, keys before any
// section, every kind of line end) take generated runs of writes, deletes and
// reads; after each call the file holds exactly the model's bytes and each read
// gives the model's answer, found or not.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ini.h"
#include "scratch_folder.h"

namespace {

namespace ini = plat::ini;
using plat::testing::ReadBytes;
using plat::testing::ScratchFolder;
using plat::testing::WriteBytes;

// ---- The model ----

struct ModelLine {
  // `contentEnd` is the first CR or LF, or the end of the bytes; `end` is past that line's ending,
  // so the next line starts there.
  std::size_t begin = 0, contentEnd = 0, end = 0;
  char kind = 'b';  // 'b'lank, 's'ection, 'k'ey, 'o'ther
  // `name` and `value` are trimmed of spaces and tabs and set only for sections and keys.
  std::string name, value;
};

// Only spaces and tabs count as blanks; an all-blank string gives "".
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A byte-by-byte ASCII compare that ignores case; lengths must match.
bool Same(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::vector<ModelLine> Lines(const std::string& b) {
  std::vector<ModelLine> lines;
  // A UTF-8 byte order mark at the start is not part of the first line.
  std::size_t pos = b.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (pos < b.size()) {
    ModelLine l;
    l.begin = pos;
    // npos is the largest size_t, so the min picks whichever of CR or LF comes first.
    l.contentEnd = std::min(b.find('\r', pos), b.find('\n', pos));
    if (l.contentEnd == std::string::npos) l.contentEnd = b.size();
    l.end = l.contentEnd;
    // CR LF is one ending; a lone CR or LF is one byte. "a\r\r\nb" gives "a" ending at the first
    // CR, then a blank line ended by CR LF, then "b".
    if (b.compare(l.end, 2, "\r\n") == 0) l.end += 2;
    else if (l.end < b.size()) l.end += 1;
    const std::string text = Trim(b.substr(l.begin, l.contentEnd - l.begin));
    if (text.empty()) {
      l.kind = 'b';
    } else if (text[0] == '[') {
      // A '[' with no ']' is an ordinary line.
      l.kind = text.find(']') == std::string::npos ? 'o' : 's';
      // The name lies between '[' and the first ']', trimmed; text after ']' is ignored, so "  [T]
      // tail" heads section T and "[a]b]" heads section a.
      if (l.kind == 's') l.name = Trim(text.substr(1, text.find(']') - 1));
    } else if (text[0] != ';' && text.find('=') != std::string::npos) {
      l.kind = 'k';
      l.name = Trim(text.substr(0, text.find('=')));
      l.value = Trim(text.substr(text.find('=') + 1));
    } else {
      l.kind = 'o';
    }
    lines.push_back(l);
    pos = l.end;
  }
  return lines;
}

// [first, stop) of the first section named `section`, header included; nullopt when there is none.
std::optional<std::pair<std::size_t, std::size_t>> SectionSpan(const std::vector<ModelLine>& lines,
                                                               const std::string& section) {
  // Only the first header matching in any case counts; later duplicates are never searched.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != 's' || !Same(lines[i].name, section)) continue;
    std::size_t stop = i + 1;
    while (stop < lines.size() && lines[stop].kind != 's') ++stop;
    return std::make_pair(i, stop);
  }
  return std::nullopt;
}

// The first key line matching in any case within that first section; the line's index into
// `lines`.
std::optional<std::size_t> KeyLine(const std::vector<ModelLine>& lines, const std::string& section,
                                   const std::string& key) {
  const auto span = SectionSpan(lines, section);
  if (!span) return std::nullopt;
  for (std::size_t i = span->first + 1; i < span->second; ++i)
    if (lines[i].kind == 'k' && Same(lines[i].name, key)) return i;
  return std::nullopt;
}

struct Model {
  // Reads treat a missing file as empty; Delete turns a missing file into an empty one.
  std::optional<std::string> file;  // nullopt: no file

  std::optional<std::string> Read(const std::string& section, const std::string& key) const {
    const std::string b = file.value_or("");
    const auto lines = Lines(b);
    // Section and key are trimmed before the search, so " k\t" finds k.
    const auto line = KeyLine(lines, Trim(section), Trim(key));
    if (!line) return std::nullopt;
    std::string v = lines[*line].value;
    // Strips one pair of matching quotes, single or double: "\"q\"" reads as q, and a lone '
    // stays.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    return v;
  }

  std::vector<std::pair<std::string, std::string>> Section(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> values;
    const auto lines = Lines(file.value_or(""));
    const auto span = SectionSpan(lines, Trim(section));
    if (!span) return values;
    for (std::size_t i = span->first + 1; i < span->second; ++i) {
      // Key lines with an empty name, such as "=v", are skipped.
      if (lines[i].kind != 'k' || lines[i].name.empty()) continue;
      // A key is listed only at its first line, so a duplicate appears once with the first value,
      // unquoted by Read.
      if (KeyLine(lines, Trim(section), lines[i].name) == i)
        values.emplace_back(lines[i].name, *Read(section, lines[i].name));
    }
    return values;
  }

  std::vector<std::string> Sections() const {
    std::vector<std::string> names;
    for (const ModelLine& l : Lines(file.value_or("")))
      if (l.kind == 's' && !l.name.empty()) names.push_back(l.name);
    return names;
  }

  // One write on `b`; false when it is refused.
  static bool Write(std::string& b, std::string section, std::string key, std::string value, bool keepBlanks) {
    section = Trim(section);
    key = Trim(key);
    // Leading blanks go unless kept: "  pad  " becomes "pad  "; an all-blank value becomes empty,
    // since a missing blank gives npos and the min then takes the size.
    if (!keepBlanks) value = value.substr(std::min(value.size(), value.find_first_not_of(" \t")));
    const auto oneLine = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
    // Refused when the trimmed section or key is empty or any text holds CR or LF; an empty value
    // is allowed.
    if (section.empty() || key.empty() || !oneLine(section) || !oneLine(key) || !oneLine(value)) return false;
    const auto lines = Lines(b);
    const auto span = SectionSpan(lines, section);
    if (!span) {
      // True for an empty file, one holding only the byte order mark, or one ending in a line
      // break; size is tested first, so back() never sees an empty string.
      const bool ended = b.size() == (b.rfind("\xEF\xBB\xBF", 0) == 0 ? 3u : 0u) || b.back() == '\n' || b.back() == '\r';
      if (!ended) b += "\r\n";
      // A missing section is added at the end with its key, both ended in CR LF.
      b += "[" + section + "]\r\n" + key + "=" + value + "\r\n";
    } else if (const auto line = KeyLine(lines, section, key)) {
      const ModelLine& l = lines[*line];
      // Replaces only the content, keeping the line's ending and the name as the file spells it: "
      // K = 1\n" written as k and 5 becomes "K=5\n".
      b.replace(l.begin, l.contentEnd - l.begin, l.name + "=" + value);
    } else {
      // A new key goes after the section's last non-blank line, so trailing blank lines stay after
      // it; a header alone takes it right below.
      std::size_t last = span->first;
      for (std::size_t i = span->first + 1; i < span->second; ++i)
        if (lines[i].kind != 'b') last = i;
      const ModelLine& after = lines[last];
      // When that line is the file's last and has no ending, a CR LF goes before the key.
      b.insert(after.end, (after.end == after.contentEnd ? "\r\n" : "") + key + "=" + value + "\r\n");
    }
    return true;
  }

  bool Delete(std::string section, const std::optional<std::string>& key) {
    section = Trim(section);
    // Refused on an empty trimmed section, or an empty trimmed key when a key is given.
    if (section.empty() || (key && Trim(*key).empty())) return false;
    if (!file) {
      file = "";
      return true;
    }
    const auto lines = Lines(*file);
    const auto span = SectionSpan(lines, section);
    // A missing section or key is still a success and leaves the bytes as they are.
    if (!span) return true;
    std::size_t first = span->first, stop = span->second;
    if (key) {
      const auto line = KeyLine(lines, section, Trim(*key));
      if (!line) return true;
      first = *line;
      stop = *line + 1;
    }
    // A section goes from its header up to the next header, blank lines included; a key takes only
    // its line and its ending.
    const std::size_t to = stop < lines.size() ? lines[stop].begin : file->size();
    file->erase(lines[first].begin, to - lines[first].begin);
    return true;
  }
};

// ---- The generated runs ----

class Generator {
 public:
  // A fixed seed makes each run repeatable; the test's trace prints it.
  explicit Generator(unsigned seed) : rng_(seed) {}

  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    // Uniform over `from`, which must not be empty.
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
  }
  // A uniform number from 0 to n - 1.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Names that collide in case, hide behind '=' or ']', or look like comments.
  std::string SectionName() { return Pick<std::string>({"S", "s", " S ", "T", "t", "Long Name", "a]b", "U"}); }
  std::string KeyName() {
    // Names that the model parses as a section, a comment or another key when written as a key
    // line.
    return Pick<std::string>({"k", "K", " k\t", "j", "J", "0", "1", "a=b", "a", "[x]", "[x]y", ";c", "[open", "n m"});
  }
  // Values with quotes, blanks, '=' and ']' that the reads must handle.
  std::string Value() { return Pick<std::string>({"1", "", "  2", "\"q\"", "'", "v=w", "x]", "  pad  ", "0x1F"}); }

  // A section and key of `b` as a read or write may name them; nullopt when it has no key in a section.
  std::optional<std::pair<std::string, std::string>> NamesIn(const std::string& b) {
    // Pairs of section and key in file order; keys before the first section are skipped.
    std::vector<std::pair<std::string, std::string>> names;
    std::string section;
    for (const ModelLine& l : Lines(b)) {
      // A header with an empty name leaves `section` empty, so the keys under it are skipped too.
      if (l.kind == 's') section = l.name;
      else if (l.kind == 'k' && !section.empty()) names.emplace_back(section, l.name);
    }
    if (names.empty()) return std::nullopt;
    auto [s, k] = Pick(names);
    // Each character is upper-cased with chance one half, so reads and writes must match names in
    // any case.
    for (char& c : s) if (Below(2) == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : k) if (Below(2) == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::make_pair(s, k);
  }

  std::string File() {
    // Three of the five picks are CR LF; the rest are a lone LF or a lone CR.
    static const std::vector<std::string> kEnds = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
    // One file in eight starts with a byte order mark.
    std::string b = Below(8) == 0 ? "\xEF\xBB\xBF" : "";
    const int lines = Below(14);
    for (int i = 0; i < lines; ++i) {
      // Of seven cases, three make key lines; the others make headers, odd headers, blank lines
      // and other lines.
      switch (Below(7)) {
        case 0: b += "[" + SectionName() + "]"; break;
        case 1: b += Pick<std::string>({"[", "[]", "  [T] tail", "[ s ]"}); break;
        case 2: b += Pick<std::string>({"", "  ", "\t"}); break;
        case 3: b += Pick<std::string>({"; note", "no equals", "=v"}); break;
        default: b += Pick<std::string>({"", " "}) + KeyName() + Pick<std::string>({"=", " = "}) + Value(); break;
      }
      // The last line lacks its ending with chance one in three.
      if (i + 1 < lines || Below(3) != 0) b += Pick(kEnds);
    }
    return b;
  }

 private:
  std::mt19937 rng_;
};

TEST(IniModel, EveryCallGivesTheModelsBytesAndAnswers) {
  ScratchFolder dir;
  const std::string file = dir / "run.ini";
  int found = 0, notFound = 0, refused = 0, written = 0;
  // One hundred seeds, each with a fresh file and model.
  for (unsigned seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator gen(seed);
    Model model;
    std::filesystem::remove(file);
    // One run in six starts with no file.
    if (gen.Below(6) != 0) {
      model.file = gen.File();
      WriteBytes(file, *model.file);
    }
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE("step " + std::to_string(step) + " on \"" + model.file.value_or("<none>") + "\"");
      std::string section = gen.SectionName(), key = gen.KeyName();
      // Half the names are those of the file, in another case at times.
      if (const auto there = gen.NamesIn(model.file.value_or("")); there && gen.Below(2) == 0) std::tie(section, key) = *there;
      // Of eight picks, two are batches, one a single write, one a delete, one a listing, and
      // three reads.
      switch (gen.Below(8)) {
        case 0:
        case 1: {  // a batch, sometimes into an empty file, sometimes with a refused entry
          std::vector<std::string> texts;
          const int n = 1 + gen.Below(5);
          // Triples of section, key and value; the entries below refer into these texts, which
          // must not change afterwards.
          for (int i = 0; i < 3 * n; ++i) texts.push_back(i % 3 == 2 ? gen.Value() : i % 3 ? gen.KeyName() : gen.SectionName());
          // One batch in eight gets an empty, blank or two-line first key, which must be refused.
          if (gen.Below(8) == 0) texts[1] = gen.Pick<std::string>({"", " ", "k\nj"});
          std::vector<ini::Entry> entries;
          for (int i = 0; i < n; ++i) entries.push_back({texts[3 * i], texts[3 * i + 1], texts[3 * i + 2], gen.Below(3) == 0});
          const bool empty = gen.Below(5) == 0;
          // A kEmpty batch is applied to an empty buffer and replaces the whole file.
          std::string b = empty ? "" : model.file.value_or("");
          bool ok = true;
          // Entries apply in order and stop at the first refusal; a refused batch leaves the
          // model's file as it was.
          for (const ini::Entry& e : entries)
            ok = ok && Model::Write(b, std::string(e.section), std::string(e.key), std::string(e.value), e.keepLeadingBlanks);
          EXPECT_EQ(ok, ini::WriteStrings(file, entries, empty ? ini::Start::kEmpty : ini::Start::kFile));
          if (ok) model.file = b;
          (ok ? written : refused)++;
          break;
        }
        case 2: {
          const std::string value = gen.Value();
          std::string b = model.file.value_or("");
          const bool ok = Model::Write(b, section, key, value, false);
          EXPECT_EQ(ok, ini::WriteString(file, section, key, value));
          if (ok) model.file = b;
          (ok ? written : refused)++;
          break;
        }
        case 3:
          // One delete in three removes a whole section.
          if (gen.Below(3) == 0) EXPECT_EQ(model.Delete(section, std::nullopt), ini::DeleteSection(file, section));
          else EXPECT_EQ(model.Delete(section, key), ini::DeleteKey(file, section, key));
          break;
        case 4:
          EXPECT_EQ(model.Section(section), ini::ReadSection(file, section));
          EXPECT_EQ(model.Sections(), ini::ListSections(file));
          break;
        default: {
          const auto expected = model.Read(section, key);
          EXPECT_EQ(expected.value_or("<none>"), ini::ReadString(file, section, key, "<none>"));
          (expected ? found : notFound)++;
          break;
        }
      }
      // Checked after every call, reads included, so a read that changes the file fails.
      if (model.file) EXPECT_EQ(*model.file, ReadBytes(file));
      else EXPECT_FALSE(std::filesystem::exists(file));
      // Stops the run at the first failure so the trace shows the step where the file and the
      // model first disagree.
      if (HasFailure()) return;
    }
  }
  // Both sides of every promise were asked.
  EXPECT_GT(found, 50);
  // Together these bounds make sure the generated runs reached each kind of outcome often enough
  // to prove anything.
  EXPECT_GT(notFound, 50);
  EXPECT_GT(written, 100);
  EXPECT_GT(refused, 10);
}

}  // namespace
