// The saves of the IDE and of the motion editor and the IDE's start of brisbc,
// run by the two-user test as the victim without a display: each prints what
// the program would show.
//   two_users_saves ide <source.brb> <target>   the IDE opens the source, Save As <target>
//   two_users_saves frame <target.ftxt|.frm>    the motion editor's PC Save of a frame
//   two_users_saves compile <stage/> <source>   the first step of a Build: a folder for
//                                               the run's files, then brisbc as the IDE starts it
//   two_users_saves build <stage/> <source>     the whole Build as the IDE runs it, up to the
//                                               builder's end (its loader steps go where
//                                               BRIS_SIMULATOR_DUMP says)
// Exit status 0 when the save wrote the file (brisbc compiled), 1 when it did not, 2 on misuse.
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <chrono>
#include <cstdio>

#include "brb_doc.h"
#include "build_project.h"
#include "core_archive.h"
#include "event_os_source.h"
#include "mcu_config.h"
#include "platform/binio.h"
#include "platform/message.h"
#include "platform/toolreport.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/temp_folder.h"
#include "fake_services.h"
#include "frames/frame_file.h"
#include "source_doc_template.h"

namespace {

int SaveSourceAs(const QString& source, const QString& target) {
  editor::testing::FakeServices fake;
  QMdiArea area;
  editor::SourceDocTemplate docs(fake.services, &area);
  editor::CbrbDoc* doc = docs.OpenDocumentFile(source);
  if (!doc) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(source));
    return 2;
  }
  fake.prompts.saveNames << target;
  doc->OnFileSaveAs();
  for (const auto& shown : fake.prompts.messages) std::printf("%s\n", qPrintable(shown.text));
  return doc->PathName() == target ? 0 : 1;
}

int SaveFrame(const QString& target) {
  motion::FrameModel model;
  model.rows[0][0] = {1, 1700, motion::kModeTime, 0, 250};
  const motion::FrameFileStatus status = motion::WriteFrameFile(target, model);
  if (status == motion::FrameFileStatus::kOk) return 0;
  // The reason, as the motion editor's own save shows it.
  const QString why = QString::fromStdString(plat::WriteFailureReason());
  std::printf("%s\n", qPrintable(motion::FrameFileMessage(status, target, why)));
  return 1;
}

// brisbc as the IDE starts it, for the project's source; its exit status, or -1 after a refusal.
int Compile(studio::CBuildProject& project, const QString& stage, const QString& source) {
  project.SetMainFile(source, true, false);
  QString args;
  if (!project.MakeCompilerTempNames(source, args)) {
    std::printf("%s\n", qPrintable(project.LastError()));
    return -1;
  }
  const auto brisbc = plat::FindFixedName(stage.toStdString(), "brisbc");
  auto child = brisbc ? plat::ChildProcess::Start(*brisbc, args.toStdString()) : std::nullopt;
  if (!child) return -1;
  std::fflush(nullptr);
  const int status = child->WaitForever();
  const QString c = project.GetCompilerCFile();
  QFile written(c);
  std::printf("brisbc ended with %d; %s holds %lld bytes\n", status, qPrintable(c),
              written.exists() ? static_cast<long long>(written.size()) : -1LL);
  return status;
}

// The first step of a Build, or the whole Build up to the builder's end.
int AsTheIdeDoes(const QString& stage, const QString& source, bool wholeBuild) {
  plat::ScopedTempFolder run;
  if (!run.Ready()) {
    std::printf("No folder for the build's files: %s.\n", run.Error().c_str());
    return 1;
  }
  studio::CMCUConfig chip;
  studio::BuildSettings settings;
  settings.programFolder = stage;
  settings.toolName = QStringLiteral("BrisBASIC Studio");
  studio::CBuildProject project(settings, chip);
  if (Compile(project, stage, source) != 0) return 1;
  if (!wholeBuild) return 0;
  chip.Load(project.GetChipName(), project.GetBinFolder());
  const studio::EventOsRun generated = studio::GenerateEventOsSource(
      stage.toStdString(), project.GetFinalCFile().toStdString(), project.GetCompilerCFile().toStdString());
  if (generated.result != studio::kEventOsWritten) {
    std::printf("Event OS source not created: %s\n", generated.message.c_str());
    return 1;
  }
  project.SetMainFile(project.GetFinalCFile(), false, true);
  project.SetOptionFileName(QString::fromLatin1(studio::kBuildOptionFile));
  project.PrefixBinFolder();
  const QString makeFile = project.MakeProjectPath(QStringLiteral(".MAK"));
  if (!project.WriteBuildScript(makeFile)) {
    std::printf("Failed to create the make file.\n%s\n", qPrintable(project.LastError()));
    return 1;
  }
  if (!studio::ExtractCoreArchives(studio::CoreArchivePath(stage, -1))) {
    std::printf("Core file not found.\n");
    return 1;
  }
  // The builder reports to a window, as to the IDE's: each text it relays is shown.
  auto window = plat::msg::Window::Create("", "two users build", [](const plat::msg::Message& m) {
    const plat::report::Decoded report = plat::report::Decode(m);
    if (!report.text.empty()) std::printf("%s\n", report.text.c_str());
    return 1u;
  });
  const char* vkbin = std::getenv("VKBIN");
  const auto builder = plat::SearchAlong(vkbin ? vkbin : "", "FERRULE32.EXE");
  auto child = builder && window ? plat::ChildProcess::Start(*builder, plat::report::FormatHideSwitch(window->GetHandle()) +
                                                                          "/All \"" + makeFile.toStdString() + "\"")
                                 : std::nullopt;
  if (!child) return 1;
  std::optional<int> status;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
       !status && std::chrono::steady_clock::now() < until;) {
    plat::msg::Pump(std::chrono::milliseconds(10));
    status = child->Wait(std::chrono::milliseconds(0));
  }
  if (!status) child->Kill();
  std::printf("FERRULE32.EXE ended with %d\n", status.value_or(-1));
  studio::FreeRunTimeEventList();
  return status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() == 4 && args[1] == "ide") return SaveSourceAs(args[2], args[3]);
  if (args.size() == 3 && args[1] == "frame") return SaveFrame(args[2]);
  if (args.size() == 4 && (args[1] == "compile" || args[1] == "build"))
    return AsTheIdeDoes(args[2], args[3], args[1] == "build");
  std::fputs("usage: two_users_saves ide <source.brb> <target> | frame <target> | compile|build <stage/> <source>\n",
             stderr);
  return 2;
}
