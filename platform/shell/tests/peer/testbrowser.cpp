// A stand-in for a web browser that tests start as a second program: a window
// with the title and the address line its arguments give, and a red window
// icon. It makes itself known on the accessibility bus, as browsers do, and
// prints "shown" once its window is up.
//
//   qv_test_browser "<window title>" "<address>"
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QWidget window;
    window.setWindowTitle(args.value(1));
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(QColor(255, 0, 0));
    window.setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    auto *layout = new QVBoxLayout(&window);
    auto *address = new QLineEdit(args.value(2), &window);
    address->setAccessibleName(QStringLiteral("Adresse"));
    layout->addWidget(address);
    window.resize(400, 80);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return app.exec();
}
