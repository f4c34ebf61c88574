#include "optiondialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "clock_support.h"
#include "micfig.h"
#include "optionfile.h"
#include "printreport.h"
#include "qthost.h"
#include "selections.h"
#include "session.h"
#include "support.h"
#include "toolshared/cfgcontainer.h"

namespace trellis {
namespace {

using options::test::Messages;

}  // namespace

// Widgets need an application; every case may run in a process of its own.
void EnsureApplication() {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
}

namespace {

const char* kChip =
    "[version] 1.0, 2\n[version_opn 100.000]\n[body]\n'TD01', 100h, 1000h, 4100h\noption_code 0, 0, 0\n"
    "'Watchdog', 0, 1, non_io_item, 2, 'Watchdog timer'\n0, 'Disable'\n1, 'Enable'\n"
    "'PB%0', 1, 0Fh, io_item, 3, 'Port B direction'\n0, 'Input'\n1, 'Output'\n1, 'Open drain', 'Watchdog' = 1\n"
    "[misc]\n'SysFreq', TYPEIN_MODE, 4000KHz, 1, 'System clock'\n32KHz, 20000KHz\n"
    "'SysVolt', TYPEIN_MODE, 5V, 1, 'Supply'\n2.2V, 5.5V\n"
    "'Mode', NON_TYPEIN_MODE, 0, 2, 'Run mode'\n'Normal'\n'Turbo'\n";

class OptionDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    const std::string plain = kChip;
    const auto stored = toolshared::ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
    scratch_.Write("TD01.cfg", std::string(stored.begin(), stored.end()));
  }
  int Run(const std::function<void(OptionDialog&)>& driver, const std::string& body = "TD01") {
    return RunMicFig(scratch_.Folder(), body, scratch_.Path("td01.OPT"), 0, [&](OptionDialog& d) {
      d.show();
      driver(d);
    });
  }
  static void Choose(OptionDialog& d, const QString& entry) {
    auto* list = d.findChild<QListWidget*>("6043");
    list->setCurrentItem(list->findItems(entry, Qt::MatchExactly).front());
  }
  static void Type(OptionDialog& d, const char* edit, const QString& text) {
    auto* e = d.findChild<QLineEdit*>(edit);
    e->setText(text);
    QFocusEvent out(QEvent::FocusOut);  // the edit loses its focus
    QApplication::sendEvent(e, &out);
  }
  static void Press(OptionDialog& d, int id) { d.findChild<QPushButton*>(QString::number(id))->click(); }
  std::string Saved() { return scratch_.Read("td01.OPT"); }
  options::test::ScratchFolder scratch_;
};

TEST_F(OptionDialogTest, TypedFrequenciesAreFittedToTheInternalClock) {
  Messages messages;
  const int result = Run([&](OptionDialog& d) {
    // No option file yet: no message about it, and the defaults are in place.
    EXPECT_TRUE(messages.shown.empty());
    Choose(d, "SysFreq");
    auto* internal = d.findChild<QStackedWidget*>("6044")->currentWidget()->findChild<QCheckBox*>("6031");
    ASSERT_TRUE(internal);
    EXPECT_TRUE(internal->isChecked());  // the default 4 MHz was fitted
    Type(d, "6004", "4000");
    EXPECT_TRUE(messages.shown.empty());
    Type(d, "6004", "5000");
    EXPECT_EQ(messages.shown, std::vector<std::string>{"The approximate internal frequency is 4800.000"});
    EXPECT_EQ(d.findChild<QLineEdit*>("6004")->text(), "4800.000");
    Press(d, 1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_NE(Saved().find("SysFreq=4800.000KHz"), std::string::npos);
}

// The library's own boxes carry the dialog's title, never the name of the
// application it made for the call.
TEST_F(OptionDialogTest, MessageBoxesAreTitledLikeTheDialog) {
  QString title, text;
  QString dialogTitle;
  const int result = Run([&](OptionDialog& d) {
    dialogTitle = d.windowTitle();
    Choose(d, "SysFreq");
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      box->accept();
    });
    Type(d, "6004", "5000");
    Press(d, 1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text, "The approximate internal frequency is 4800.000");
  EXPECT_TRUE(dialogTitle.startsWith("Configuration Options for TD01 -- ")) << dialogTitle.toStdString();
  EXPECT_EQ(title, dialogTitle);
}

TEST_F(OptionDialogTest, ClearingInternalWritesTheExternalClock) {
  Messages messages;
  EXPECT_EQ(Run([&](OptionDialog& d) {
              Choose(d, "SysFreq");
              auto* internal = d.findChild<QStackedWidget*>("6044")->currentWidget()->findChild<QCheckBox*>("6031");
              internal->click();
              EXPECT_FALSE(d.findChild<QLineEdit*>("6004")->isEnabled());
              Press(d, 1);
            }),
            1);
  EXPECT_NE(Saved().find("SysFreq=External"), std::string::npos);
  options::OptionModel back;
  ASSERT_EQ(options::ReadOptionFile(back, "TD01", scratch_.Path("td01.OPT")), 1);
  EXPECT_EQ(back.clockMode, options::kClockExternal);
}

TEST_F(OptionDialogTest, CancelLeavesTheFileAlone) {
  scratch_.Write("td01.OPT", "not even an option file");
  Messages messages;
  EXPECT_EQ(Run([&](OptionDialog& d) {
              Choose(d, "Watchdog");
              d.findChild<QListWidget*>("6002")->setCurrentRow(1);
              Press(d, 2);
            }),
            2);
  EXPECT_EQ(Saved(), "not even an option file");
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Invalid OPT format!"});
}

TEST_F(OptionDialogTest, ListAndGridChoicesReachTheFile) {
  Messages messages;
  EXPECT_EQ(Run([&](OptionDialog& d) {
              Choose(d, "PB0-3");
              // Open drain needs the watchdog: disabled at first.
              EXPECT_FALSE(d.findChild<QRadioButton*>(QString::number(6007 + 16 + 2))->isEnabled());
              d.findChild<QRadioButton*>(QString::number(6007 + 8 + 2))->click();  // PB2 out
              Choose(d, "Watchdog");
              d.findChild<QListWidget*>("6002")->setCurrentRow(1);
              Choose(d, "PB0-3");
              EXPECT_TRUE(d.findChild<QRadioButton*>(QString::number(6007 + 16 + 2))->isEnabled());
              Choose(d, "Mode");
              d.findChild<QListWidget*>("6002")->setCurrentRow(1);
              Choose(d, "SysVolt");
              Type(d, "6030", "6");
              EXPECT_EQ(messages.shown, std::vector<std::string>{"Value out of Range(2.200 - 5.500)"});
              EXPECT_EQ(d.findChild<QLineEdit*>("6030")->text(), "5.000");
              Press(d, 1);
            }),
            1);
  options::OptionModel back;
  ASSERT_EQ(options::ReadOptionFile(back, "TD01", scratch_.Path("td01.OPT")), 1);
  EXPECT_EQ(back.loadedOptionBytes, (std::vector<std::uint8_t>{0x01, 0x04, 0x00}));
  EXPECT_NE(Saved().find("Mode=Turbo"), std::string::npos);
}

// A typed number too large for the field's 32 bits is past every range: it
// never comes round to a value inside one (2^32 thousandths on top of 5 V or
// 4 MHz) that would be taken without a word.
TEST_F(OptionDialogTest, TypedValuesTooLargeForTheirFieldAreOutOfRange) {
  const struct {
    const char* entry;
    const char* edit;
    const char* typed;
    const char* said;
  } cases[] = {
      {"SysVolt", "6030", "4294972.296", "Value out of Range(2.200 - 5.500)"},
      {"SysVolt", "6030", "8589939.592", "Value out of Range(2.200 - 5.500)"},
      {"SysFreq", "6004", "4298967.296", "Value out of Range(32.000 - 20000.000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Messages messages;
    EXPECT_EQ(Run([&](OptionDialog& d) {
                Choose(d, c.entry);
                Type(d, c.edit, c.typed);
                EXPECT_EQ(messages.shown, std::vector<std::string>{c.said});
                Press(d, 2);
              }),
              2);
  }
}

// A typed-in value stored outside its selection's range (a 10 kHz or 24 MHz
// clock with its divisor, past the 32 kHz-20 MHz the configuration allows) is the same for
// every reader: shown, written back and opened in the dialog as stored. Only
// OK in the dialog refuses it, says so, and offers the nearest value within
// the range; the next OK writes that with its own clock setting.
TEST_F(OptionDialogTest, AStoredValueOutsideItsRangeIsKeptUntilTheUserChangesIt) {
  // The chip with an emulator chip that keeps the clock setting in the file.
  std::string plain = std::string(kChip) + "[ev_chip]\n'TE01', 00h, 80h, 1, 0001h\noption_code " +
                            "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n";
  plain.replace(plain.find("'TD01'"), 6, "'TD02'");
  const auto packed = toolshared::ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
  scratch_.Write("TD02.cfg", std::string(packed.begin(), packed.end()));
  const struct {
    const char* entry;
    const char* edit;
    std::int32_t stored;
    const char* line;      // the option file's line for it, as every reader keeps it
    const char* shown;     // the edit when the dialog opens on it
    const char* said;      // at OK
    const char* offered;   // the edit afterwards
    const char* written;   // by the next OK; null: the user cancels
  } cases[] = {
      {"SysFreq", "6004", 10000, "SysFreq=10.000KHz", "10.000", "Value out of Range(32.000 - 20000.000)", "32.000",
       "SysFreq=32.000KHz"},
      {"SysFreq", "6004", 24000000, "SysFreq=24000.000KHz", "24000.000", "Value out of Range(32.000 - 20000.000)",
       "12000.000", "SysFreq=12000.000KHz"},
      {"SysVolt", "6030", 1000, "SysVolt=1.000V", "1.000", "Value out of Range(2.200 - 5.500)", "1.000", nullptr},
  };
  const std::string path = scratch_.Path("td01.OPT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Messages messages;
    std::remove(path.c_str());
    {
      options::OptionModel m;
      ASSERT_EQ(options::PrepareModel(m, scratch_.Folder(), "TD02", path, 0), 1);
      for (options::MiscItem& item : m.miscItems)
        if (item.name == c.entry) item.value = c.stored;
      if (const auto fit = options::FitClock(static_cast<std::uint32_t>(options::FindMiscItem(m, "SysFreq")->value))) {
        m.clockDivisor = fit->divisor;
        m.crystalSelect = fit->crystalSelect;
        m.clockMode = fit->clockMode;
      }
      ASSERT_EQ(options::WriteOptionFile(m, path), 1);
    }
    const std::string stored = Saved();
    ASSERT_NE(stored.find(c.line), std::string::npos);

    // Shown, and saved back, as it stands.
    options::OptionModel shown;
    ASSERT_EQ(options::PrepareModel(shown, scratch_.Folder(), "TD02", path, 0), 1);
    EXPECT_EQ(options::OptionTextLine(shown, *options::FindMiscItem(shown, c.entry)), c.line);
    ASSERT_EQ(options::SaveOptionFile(scratch_.Folder(), "TD02", path, 0), 1);
    EXPECT_EQ(Saved(), stored);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();

    const int result = Run([&](OptionDialog& d) {
      Choose(d, c.entry);
      auto* edit = d.findChild<QLineEdit*>(c.edit);
      EXPECT_EQ(edit->text().toStdString(), c.shown);
      Press(d, 1);
      EXPECT_EQ(messages.shown, std::vector<std::string>{c.said});
      EXPECT_EQ(edit->text().toStdString(), c.offered);
      EXPECT_TRUE(d.isVisible()) << "OK took the value out of range";
      EXPECT_EQ(Saved(), stored);
      Press(d, c.written ? 1 : 2);
    }, "TD02");
    EXPECT_EQ(result, c.written ? 1 : 2);
    if (c.written) {
      EXPECT_NE(Saved().find(c.written), std::string::npos) << Saved();
      options::OptionModel back;
      ASSERT_EQ(options::PrepareModel(back, scratch_.Folder(), "TD02", path, 0), 1);
      const auto fit = options::FitClock(static_cast<std::uint32_t>(options::FindMiscItem(back, "SysFreq")->value));
      ASSERT_TRUE(fit);
      EXPECT_EQ(back.clockDivisor, fit->divisor);
    } else {
      EXPECT_EQ(Saved(), stored);
    }
  }
}

// A file at 6 MHz under a range the watchdog opens, saved while the watchdog is
// off: the range gives way and the clock moves into the one left, and the
// divisor the loader downloads follows it. Saving and the dialog's OK on the
// same file write the same bytes.
TEST_F(OptionDialogTest, AClockTheSelectionMovesTakesItsDivisorAlong) {
  const struct {
    std::uint16_t watchdog;  // the file's watchdog code
    const char* lowRange;  // the range left when the watchdog is off
    const char* line;      // SysFreq as saved
    std::uint32_t frequency;
  } cases[] = {
      {0, "32KHz, 2000KHz", "SysFreq=2000.000KHz", 2000000},
      {0, "32KHz, 2500KHz", "SysFreq=2400.000KHz", 2400000},  // no divisor reaches the top
      {1, "32KHz, 2000KHz", "SysFreq=6000.000KHz", 6000000},  // the range holds: nothing moves
  };
  const std::string path = scratch_.Path("td01.OPT");  // where the dialog writes
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lowRange) + " watchdog " + std::to_string(c.watchdog));
    std::string plain = std::string(kChip) + "[ev_chip]\n'TE01', 00h, 80h, 1, 0001h\noption_code " +
                        "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n";
    plain.replace(plain.find("'TD01'"), 6, "'TD03'");
    const std::string clock = "'SysFreq', TYPEIN_MODE, 4000KHz, 1, 'System clock'\n32KHz, 20000KHz\n";
    plain.replace(plain.find(clock), clock.size(),
                  std::string("'SysFreq', TYPEIN_MODE, 4000KHz, 2, 'System clock'\n4000KHz, 8000KHz, 'Watchdog' = 1\n") +
                      c.lowRange + "\n");
    const auto packed = toolshared::ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
    scratch_.Write("TD03.cfg", std::string(packed.begin(), packed.end()));
    Messages messages;
    const auto writeStored = [&] {
      std::remove(path.c_str());
      options::OptionModel m;
      ASSERT_EQ(options::PrepareModel(m, scratch_.Folder(), "TD03", path, 0), 1);
      const_cast<options::MiscItem*>(options::FindMiscItem(m, "SysFreq"))->value = 6000000;
      const auto fit = options::FitClock(6000000);
      ASSERT_TRUE(fit);
      m.clockDivisor = fit->divisor;
      m.crystalSelect = fit->crystalSelect;
      m.clockMode = fit->clockMode;
      const options::BodyOption* watchdog = options::FindBodyOption(m, "Watchdog");
      m.WriteCode(watchdog->offset, watchdog->mask, c.watchdog);
      ASSERT_EQ(options::WriteOptionFile(m, path), 1);
    };
    writeStored();
    ASSERT_NE(Saved().find("SysFreq=6000.000KHz"), std::string::npos);

    ASSERT_EQ(options::SaveOptionFile(scratch_.Folder(), "TD03", path, 0), 1);
    const std::string saved = Saved();
    EXPECT_NE(saved.find(c.line), std::string::npos) << saved;
    options::OptionModel back;
    ASSERT_EQ(options::ReadOptionFile(back, "TD03", path), 1);
    const auto fit = options::FitClock(c.frequency);
    ASSERT_TRUE(fit);
    EXPECT_EQ(back.clockMode, fit->clockMode);
    EXPECT_EQ(back.crystalSelect, fit->crystalSelect);
    EXPECT_EQ(back.clockDivisor, fit->divisor);

    writeStored();
    EXPECT_EQ(Run([&](OptionDialog& d) { Press(d, 1); }, "TD03"), 1);
    EXPECT_EQ(Saved(), saved);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
  }
}

// Under a range no clock setting reaches (2,100-2,140 KHz lies between two
// divisors of both crystals) a typed clock, inside the range or not, is
// offered as the nearest clock there is, and the next OK takes it: the file
// states the clock its setting runs at.
TEST_F(OptionDialogTest, ARangeNoClockReachesOffersTheNearestClockAndOkTakesIt) {
  std::string plain = std::string(kChip) + "[ev_chip]\n'TE01', 00h, 80h, 1, 0001h\noption_code " +
                      "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n";
  plain.replace(plain.find("'TD01'"), 6, "'TD04'");
  plain.replace(plain.find("32KHz, 20000KHz"), 15, "2100KHz, 2140KHz");
  options::test::PackChip(scratch_.Folder(), "TD04", plain);
  const struct {
    const char* typed;
    const char* said;
  } cases[] = {
      {"2120", "The approximate internal frequency is 2147.720"},
      {"5000", "Value out of Range(2100.000 - 2140.000)"},
  };
  const std::string path = scratch_.Path("td01.OPT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::remove(path.c_str());
    Messages messages;
    const int result = Run([&](OptionDialog& d) {
      Choose(d, "SysFreq");
      Type(d, "6004", c.typed);
      EXPECT_EQ(messages.shown, std::vector<std::string>{c.said});
      EXPECT_EQ(d.findChild<QLineEdit*>("6004")->text(), "2147.720");
      Press(d, 1);
      if (d.isVisible()) Press(d, 2);  // OK did not take the clock it offered
    }, "TD04");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{c.said});
    const options::test::WrittenClock written = options::test::ReadWrittenClock("TD04", path);
    EXPECT_EQ(written.line, "SysFreq=2147.720KHz");
    EXPECT_EQ(written.runs, 2147720u);
  }
}

// MicFig ends with the dialog's own codes, or the configuration's error code
// when there is no dialog: an OK whose write fails ends as OK, after its box
// told the user, and the file stays as it was.
TEST_F(OptionDialogTest, MicFigEndsWithTheDialogsCodes) {
  scratch_.Write("BAD.cfg", "not a configuration");
  const struct {
    const char* body;
    const char* file;
    int button;  // 0: no dialog comes
    int result;
    bool written;
    const char* said;
  } cases[] = {
      {"TD01", "ok.OPT", 1, 1, true, nullptr},
      {"TD01", "cancel.OPT", 2, 2, false, nullptr},
      {"TD01", "gone/ok.OPT", 1, 1, false, "Write .OPT error!"},
      {"NONE", "none.OPT", 0, options::kErrOpenCfg, false, nullptr},
      {"BAD", "bad.OPT", 0, options::kErrDecodeCfg, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Messages messages;
    bool shown = false;
    const std::string path = scratch_.Path(c.file);
    const int result = RunMicFig(scratch_.Folder(), c.body, path, 0, [&](OptionDialog& d) {
      shown = true;
      d.show();
      Press(d, c.button);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(shown, c.button != 0);
    EXPECT_EQ(std::filesystem::exists(path), c.written);
    if (c.said) {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].rfind(c.said, 0), 0u) << messages.shown[0];
    }
  }
}

// With BRIS_SCREENSHOTS set, the four pages are saved there to be looked at.
TEST_F(OptionDialogTest, PagesRender) {
  const char* folder = std::getenv("BRIS_SCREENSHOTS");
  Messages messages;
  Run([&](OptionDialog& d) {
    for (const char* entry : {"PB0-3", "Watchdog", "SysFreq", "SysVolt"}) {
      Choose(d, entry);
      QApplication::processEvents();
      const QImage image = d.grab().toImage();
      EXPECT_FALSE(image.isNull());
      if (folder) image.save(QString("%1/options-%2.png").arg(folder, entry));
    }
    Press(d, 2);
  });
}

}  // namespace
}  // namespace trellis

namespace trellis {
void EnsureApplication();
}

namespace optionsqt_test {

TEST(SmallDialogsTest, ReportAndClockQuestion) {
  trellis::EnsureApplication();
  const char* folder = std::getenv("BRIS_SCREENSHOTS");
  const auto report = optionsqt::MakeReportDialog({"The following options cannot be translated from A to B",
                                                   "Review the mask option dialog and setup the options", "PB"});
  EXPECT_EQ(report->windowTitle(), "Warning!");
  EXPECT_EQ(report->findChild<QListWidget*>("1001")->count(), 3);
  const auto freq = optionsqt::MakeSetFreqDialog();
  EXPECT_TRUE(freq->findChild<QRadioButton*>("1000")->isChecked());
  EXPECT_FALSE(freq->findChild<QRadioButton*>("1001")->isChecked());
  report->show();
  freq->show();
  if (folder) {
    report->grab().save(QString("%1/transom-report.png").arg(folder));
    freq->grab().save(QString("%1/rebate-setfreq.png").arg(folder));
  }
}

}  // namespace optionsqt_test

namespace trellis {
namespace {

// 200 body lines print on three pages, then the misc and program page.
TEST(PrintReportTest, PagesOfThePdf) {
  EnsureApplication();
  std::string text = "[body]\n'T', 0, 0, 0\noption_code 0\n";
  for (int i = 0; i < 99; ++i) text += "'O" + std::to_string(i) + "', 0, 1, non_io_item, 1, 'o'\n0, 'x'\n";
  const options::OptionModel m = options::test::Parse(text);
  options::test::ScratchFolder scratch;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(scratch.Path("report.pdf")));
  PrintReportTo(m, printer);
  const std::string pdf = scratch.Read("report.pdf");
  int pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_EQ(pages, 4);
  if (const char* folder = std::getenv("BRIS_SCREENSHOTS")) std::filesystem::copy_file(scratch.Path("report.pdf"), std::string(folder) + "/report.pdf", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace trellis
