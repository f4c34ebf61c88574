// Draws the resource pack's pictures at build time: the editor's pictures by
// number, the two robot version pictures captioned with the pack's texts, its
// icon and its cursor, as PNG files in the folder it is given.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>

namespace {

const QColor kBody(0x2f, 0x4f, 0x7f);
const QColor kHorn(0xe8, 0xe8, 0xe8);
const QColor kBoard(0x1f, 0x6f, 0x3f);
const QColor kPin(0xd8, 0xb0, 0x40);
const QColor kLimb(0x5a, 0x5a, 0x66);

QImage Canvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

// A servo seen from above: its case, the mounting ears and the output horn.
void DrawServo(QPainter& p, const QRectF& r) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(kBody);
  p.drawRect(r.adjusted(r.width() * 0.1, 0, -r.width() * 0.1, 0));
  p.drawRect(QRectF(r.left(), r.center().y() - r.height() * 0.08, r.width(), r.height() * 0.16));
  const QPointF hub(r.left() + r.width() * 0.35, r.center().y());
  p.setBrush(kHorn);
  p.drawEllipse(hub, r.height() * 0.22, r.height() * 0.22);
  p.drawRoundedRect(QRectF(hub.x() - r.height() * 0.06, r.top() + r.height() * 0.05, r.height() * 0.12,
                           r.height() * 0.45),
                    2, 2);
}

// A servo module board with its 16 (or 8) channel headers.
void DrawModule(QPainter& p, const QRectF& r, int channels, const QColor& mark) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(kBoard);
  p.drawRoundedRect(r, 4, 4);
  p.setBrush(mark);
  p.drawRect(QRectF(r.left() + 6, r.top() + 6, r.width() * 0.3, r.height() * 0.3));
  p.setBrush(kPin);
  const double step = (r.width() - 12) / channels;
  for (int i = 0; i < channels; ++i)
    p.drawRect(QRectF(r.left() + 6 + i * step + step * 0.2, r.bottom() - 14, step * 0.6, 8));
}

// A two-legged robot; `pose` 0 to 3 bends its arms and legs differently.
void DrawRobot(QPainter& p, const QRectF& r, int pose) {
  const double u = r.width() / 8;
  const QPointF hip(r.center().x(), r.top() + 5 * u);
  const QPointF neck(r.center().x(), r.top() + 2.2 * u);
  p.setPen(QPen(kLimb, u * 0.6, Qt::SolidLine, Qt::RoundCap));
  const double arm = (pose % 2 == 0 ? 1 : -1) * u * 1.2;
  const double leg = (pose < 2 ? 1 : -1) * u * 0.8;
  p.drawLine(neck + QPointF(-u, 0), neck + QPointF(-2 * u, arm + u));
  p.drawLine(neck + QPointF(u, 0), neck + QPointF(2 * u, -arm + u));
  p.drawLine(hip + QPointF(-0.6 * u, 0), hip + QPointF(-u + leg, 2.6 * u));
  p.drawLine(hip + QPointF(0.6 * u, 0), hip + QPointF(u + leg, 2.6 * u));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(kBody);
  p.drawRoundedRect(QRectF(neck.x() - 1.2 * u, neck.y(), 2.4 * u, hip.y() - neck.y() + 0.4 * u), 3, 3);
  p.setBrush(kHorn);
  p.drawEllipse(QPointF(neck.x(), neck.y() - 0.9 * u), 0.8 * u, 0.8 * u);
}

// The mouse pointer over a position bar: an arrow pointing up and left, hot spot at its tip.
QImage Cursor() {
  QImage image = Canvas(32, 32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  arrow.moveTo(1, 1);
  arrow.lineTo(1, 22);
  arrow.lineTo(6, 17);
  arrow.lineTo(10, 26);
  arrow.lineTo(13, 25);
  arrow.lineTo(9, 16);
  arrow.lineTo(16, 16);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(Qt::black);
  p.drawPath(arrow);
  p.setBrush(kPin);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(24, 24), 5, 5);
  return image;
}

// The pack's dialog texts ("dialog.control<TAB>text" lines of dialogs.txt).
QHash<QString, QString> DialogTexts(const QString& path) {
  QHash<QString, QString> texts;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return texts;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    const QString row = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
    const qsizetype tab = row.indexOf(QLatin1Char('\t'));
    if (row.startsWith(QLatin1Char('#')) || tab <= 0) continue;
    texts.insert(row.left(tab).trimmed(), row.mid(tab + 1));
  }
  return texts;
}

// A robot version picture: the robot on white with its caption under it, as
// the version dialog shows it above its button.
QImage VersionPicture(int pose, const QString& caption) {
  QImage image(240, 180, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawRobot(p, QRectF(60, 4, 120, 120), pose);
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(16);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(0x30, 0x30, 0x40));
  p.drawText(QRectF(0, 146, 240, 28), Qt::AlignCenter, caption);
  return image;
}

bool Save(const QImage& image, const QString& folder, const char* name) {
  const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
  if (image.save(path)) return true;
  std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: draw_pictures FOLDER DIALOG_TEXTS\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  bool ok = true;

  QImage servo = Canvas(120, 90);
  {
    QPainter p(&servo);
    p.setRenderHint(QPainter::Antialiasing);
    DrawServo(p, QRectF(8, 20, 104, 50));
  }
  ok = Save(servo, folder, "142") && ok;

  const QColor marks[2] = {QColor(0xc0, 0x40, 0x40), QColor(0x40, 0x60, 0xc0)};
  const char* modules[2] = {"160", "161"};
  for (int m = 0; m < 2; ++m) {
    QImage module = Canvas(128, 72);
    QPainter p(&module);
    p.setRenderHint(QPainter::Antialiasing);
    DrawModule(p, QRectF(2, 2, 124, 68), 16, marks[m]);
    p.end();
    ok = Save(module, folder, modules[m]) && ok;
  }

  const char* poses[4] = {"165", "166", "167", "168"};
  for (int pose = 0; pose < 4; ++pose) {
    QImage robot = Canvas(64, 64);
    QPainter p(&robot);
    p.setRenderHint(QPainter::Antialiasing);
    DrawRobot(p, QRectF(0, 0, 64, 64), pose);
    p.end();
    ok = Save(robot, folder, poses[pose]) && ok;
  }

  // The version dialog's pictures carry the words of its buttons.
  const QHash<QString, QString> texts = DialogTexts(QString::fromLocal8Bit(argv[2]));
  const char* versions[2][2] = {{"ROB1", "157.1516"}, {"ROB2", "157.1517"}};
  for (int v = 0; v < 2; ++v) {
    const QString caption = texts.value(QLatin1String(versions[v][1]));
    if (caption.isEmpty()) {
      std::fprintf(stderr, "draw_pictures: no text %s\n", versions[v][1]);
      ok = false;
      continue;
    }
    ok = Save(VersionPicture(v == 0 ? 0 : 3, caption), folder, versions[v][0]) && ok;
  }

  QImage icon = Canvas(32, 32);
  {
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    DrawRobot(p, QRectF(0, 0, 32, 32), 0);
  }
  ok = Save(icon, folder, "icon") && ok;
  ok = Save(Cursor(), folder, "cursor") && ok;
  return ok ? 0 : 1;
}
