// A first instance in a process of its own, as the IDE runs it: says "first"
// once it serves, and closes as the IDE closes once its standard input ends.
#include <QGuiApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>

#include "app/single_instance.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  studio::SingleInstance instance;
  if (instance.CheckAndHandOver(QString()) != studio::SingleInstance::Outcome::kFirst) return 1;
  std::puts("first");
  std::fflush(stdout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char c;
    if (::read(STDIN_FILENO, &c, 1) > 0) return;
    instance.Stop();
    app.quit();
  });
  return app.exec();
}
