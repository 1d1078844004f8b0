// A stand-in for a mail program that tests start as a second program: a
// window whose title the first argument gives; pressing the mouse on it drags
// the bytes of a file (third argument) as the MIME type of the second, as a
// mail program drags a mail out of its list. It prints "shown" once its window
// is up and "dragged <action>" after each drag.
//
//   qv_test_mailer "<window title>" message/rfc822 mail.eml
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>

namespace {

class TMailList : public QLabel
{
public:
    TMailList(const QString &type, const QByteArray &bytes) : m_type(type), m_bytes(bytes)
    {
        setText(QStringLiteral("Posteingang: eine Mail"));
        setAlignment(Qt::AlignCenter);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setData(m_type, m_bytes);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("dragged %d\n", int(action));
        std::fflush(stdout);
    }

private:
    QString m_type;
    QByteArray m_bytes;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QFile file(args.value(3));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    TMailList window(args.value(2), file.readAll());
    window.setWindowTitle(args.value(1));
    window.resize(300, 120);
    window.move(0, 0);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return app.exec();
}
