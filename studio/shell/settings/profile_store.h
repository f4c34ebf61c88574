// CProfileStore: the one way the IDE reads and writes its per-user settings,
// either in the user's settings file (the registry's place here) or, when a
// file is given, in that INI file. It keeps nothing between calls.
#pragma once
#include <QString>
#include <cstdint>
#include <optional>

#include "settings/log_font.h"
#include "settings/settings_table.h"

namespace studio {

class CProfileStore {
 public:
  CProfileStore();

  // $XDG_CONFIG_HOME/Brisvane/BrisBASIC Studio2.ini (else under ~/.config).
  static QString UserSettingsFile();

  const QString& ProgramFolder() const { return programFolder_; }
  // The toolchain's INI below the program folder.
  const QString& ToolchainIniPath() const { return toolchainIni_; }

  // An empty `file` means the user's settings; otherwise that INI file.
  std::int32_t GetInt(const QString& section, const QString& name, std::int32_t defaultValue,
                      const QString& file = {}) const;
  QString GetString(const QString& section, const QString& name, const QString& defaultValue = {},
                    const QString& file = {}) const;
  bool WriteInt(const QString& section, const QString& name, std::int32_t value,
                const QString& file = {}) const;
  // No text deletes the value; no name deletes the whole section.
  bool WriteString(const QString& section, const std::optional<QString>& name,
                   const std::optional<QString>& text, const QString& file = {}) const;

  // A setting of the table with its default and accepted values applied.
  std::int32_t Get(const settings::IntSetting& setting, const QString& file = {}) const;

  // kind 1: the editor font (section "Font"); any other: the printer font.
  LogFont GetFont(int kind, const QString& file = {}) const;
  bool WriteFont(int kind, const LogFont& font, const QString& file = {}) const;
  std::int32_t GetPrinterFontSize() const { return Get(settings::kPrinterFontSize); }

  bool WriteBgColor(unsigned itemId, std::int32_t index, const QString& file = {}) const;
  bool WriteFgColor(unsigned itemId, std::int32_t index, const QString& file = {}) const;

  std::int32_t GetOutlining() const { return Get(settings::kOutlining); }
  QString GetActiveFolder() const;
  bool SetActiveFolder(const std::optional<QString>& folder) const;
  QString GetCodeName() const;
  QString GetCName() const;
  QString GetExampleFolder() const;

  QString GetTerminalPath() const;
  QString GetTerminalFileName() const;
  QString GetTerminalInPath() const;
  QString GetTerminalInFileName() const;
  bool SetTerminalPath(const std::optional<QString>& text) const;
  bool SetTerminalFileName(const std::optional<QString>& text) const;
  bool SetTerminalInPath(const std::optional<QString>& text) const;
  bool SetTerminalInFileName(const std::optional<QString>& text) const;

 private:
  QString StringOrDefault(const char* section, const char* name, const QString& defaultValue) const;

  QString programFolder_;
  QString toolchainIni_;
};

}  // namespace studio
