/*
 * Looks up the editor's texts by number. An installed resource pack's text comes first, then the
 * built-in English table. The language word is the exception: an installed pack that lacks it
 * makes the lookup fail instead of falling back to the table, so LanguageIsEnglish then reports
 * false. Dialog labels and file-dialog names are looked up in the pack by control number or by
 * their English text, and the English is kept when the pack has none.
 */
#include "common/motion_strings.h"

#include <map>

#include "common/resource_pack.h"

namespace motion {
namespace {

// The editor's English texts.
const std::map<unsigned, const char*>& BuiltInStrings() {
  // Built once, on first use. Some texts hold printf-style placeholders (%d, %s) and others
  // Qt-style ones (%1, %2), and the two styles are not interchangeable.
  static const std::map<unsigned, const char*> table = {
      {101, "&About Kinemora..."},
      {104, "Module"},
      {105, "Exit"},
      {106, "Set Servo Frame Position"},
      {107, "Warning!\nPlease make sure all servos at proper position!"},
      {108, "Download servo manager..."},
      {111, "Failed to reset servo server"},
      {112, "Send Frame %d to PC..."},
      {113, "USB Ccommunication Fail"},
      {114, "Untitled"},
      {115, "Update offset from Servo..."},
      {116, "The frame number must be between 0 and %d."},
      {117, "Send Frame %d to module..."},
      {118, "File has existed, overwrite it?"},
      {119, "Invalid File Format"},
      {120, "Set Continuous Frames"},
      {121, "Item"},
      {122, "Frame"},
      {123, "Delay"},
      {127, "No frame is selected"},
      {128, "no file is selected"},
      {129, "Not enough space. Please choose another frame of module."},
      {130, "Multi-selections in file box is not allowed."},
      {132, "Setting the kit preset value..."},
      {134, "Version : 2.1.0.9"},
      {135, "Download servo stop manager..."},
      {137, "Frame ID exceeds the maximum support in module, continue?"},
      {138, "USB Command Time Out."},
      {140, "Unknown NULL from  target !"},
      {143, "USB Communication Failed."},
      {146, "Failed to open stop servo mtp file"},
      {152, "English"},
      {499, "Off"},
      {500, "Servo Strider A"},
      {501, "Servo Helmsman 16"},
      {502, "Servo Helmsman 32"},
      {503, "Servo Strider 8"},
      {504, "Servo Helmsman 8"},
      {599, "End"},
      {999, "Selected non-standard module. Are you sure want to perform?"},
      {1001, "Can't select the same module ID!"},
      {1003, "When another module is the Servo Helmsma 32, you can't choose 0 or 1 for the module ID!"},
      {1005, "Ser servo position..."},
      {2101, "Enter an integer."},
      {2102, "Enter an integer between %1 and %2."},
      {2103, "Frame %d could not be stored in the module."},
      {2104, "The file is too large."},
      {2105, "Loading item %1 of %2..."},
      {2106, "Error"},
      {2107, "Failed to communicate with servo server"},
      {2108, "Failed to communicate with usb device (in)"},
      {2109, "Target Reset"},
      {2110, "communication time out"},
      {2111, "Communication fail"},
      {2112, "Unknown fail"},
      {2113, "Target reset"},
      {2114, "Communication time out"},
      {2115, "Invalid debug info"},
      {2116, "Module Timeout!"},
      {2117, "Module Error!"},
      {2118, "Module Reset!"},
      {2119, "Failed to load offset value"},
      {2120, "Write Debug In Error\n"},
      {2121, "Read Debug Out Error\n"},
      {2122, "Saving item %1 of %2..."},
      {36867, "Target pattern failed!"},
      {36868, "Verify failed!"},
      {36869, "Acknowledge time out!"},
      {36870, "Read time out!"},
      {36871, "Empty acknowledge!"},
      {36875, "Failed to open servo server"},
      {36876, "Failed to create '%s'."},
      {36877, "Failed to open '%s'"},
      {36878, "Failed to download servo manager"},
      {36879, "Servo Manager for the TPX ID not supported yet (%d)."},
      {36880, "No frame is selected"},
      {36881, "Module id cannot be the same"},
      {36882, "Playing items is out of range"},
      {37120, "Unknow error!"},
  };
  return table;
}

}  // namespace

std::optional<QString> FindString(unsigned id) {
  if (ResourcePackInstalled()) {
    // Without a pack, the table answers every number, including the language word.
    if (auto text = PackString(id)) return text;
    // The language word is the pack's alone: its absence says "not English".
    if (id == ids::kLanguageWord) return std::nullopt;
  }
  const auto& table = BuiltInStrings();
  auto it = table.find(id);
  // A number found in neither source gives nullopt.
  if (it == table.end()) return std::nullopt;
  return QString::fromUtf8(it->second);
}

// The numbers come out in ascending order, as the map keeps them.
std::vector<unsigned> BuiltInStringIds() {
  std::vector<unsigned> numbers;
  for (const auto& entry : BuiltInStrings()) numbers.push_back(entry.first);
  return numbers;
}

// An unknown number gives an empty string, never an error.
QString LoadString(unsigned id) { return FindString(id).value_or(QString()); }

bool LanguageIsEnglish() {
  // Case is ignored, so "ENGLISH" also counts. A missing word gives an empty string, which
  // compares unequal and yields false.
  return LoadString(ids::kLanguageWord).compare(QStringLiteral("English"), Qt::CaseInsensitive) == 0;
}

QString DialogText(unsigned dialog, unsigned control, const QString& english) {
  // The pack is keyed by the control's number as text: control 1001 is looked up as "1001".
  return PackDialogText(dialog, QString::number(control)).value_or(english);
}

QString DialogText(unsigned dialog, const QString& english) {
  // The pack's keys carry no blanks at their ends; the label's own text may.
  return PackDialogText(dialog, english.trimmed()).value_or(english);
}

// The pack is keyed by the English text itself, and without a match the English stays.
QString FileDialogText(const QString& english) { return PackFileDialogText(english).value_or(english); }

}  // namespace motion
