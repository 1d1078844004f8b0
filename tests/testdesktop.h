#pragma once
// A desktop of its own for a test: XDG data, config and templates folders in
// a temporary folder (the variables point there for the object's lifetime),
// filled with MIME packages, desktop entries, defaults, templates and icons,
// and the MIME database built by update-mime-database as the desktop does.
//
//   TestDesktop desk;
//   desk.addType("application/x-qv-brief", "Brief", {"*.brf"});
//   desk.addProgram("brief.desktop", "Briefe", desk.program("briefe"), {"application/x-qv-brief"});
//   desk.setDefault("application/x-qv-brief", "brief.desktop");
//   desk.addTemplate("Leer.brf");
//   ASSERT_TRUE(desk.update());
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

class TestDesktop
{
public:
    TestDesktop()
    {
        for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                                "XDG_CURRENT_DESKTOP"})
            m_saved.push_back({var, qgetenv(var)});
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(path("sys")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path("sysconfig")));
        qunsetenv("XDG_CURRENT_DESKTOP");
        QDir().mkpath(path("data/mime/packages"));
        QDir().mkpath(path("data/applications"));
        QDir().mkpath(path("Vorlagen"));
        write("config/user-dirs.dirs", "XDG_TEMPLATES_DIR=\"" + QFile::encodeName(path("Vorlagen")) + "\"\n");
    }
    ~TestDesktop()
    {
        for (const auto &[var, value] : m_saved)
            value.isNull() ? qunsetenv(var) : qputenv(var, value);
    }
    TestDesktop(const TestDesktop &) = delete;
    TestDesktop &operator=(const TestDesktop &) = delete;

    QString path(const QString &relative = {}) const { return m_dir.path() + u'/' + relative; }

    void write(const QString &relative, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    // An executable shell script bin/<name>; its absolute path.
    QString program(const QString &name)
    {
        write(QStringLiteral("bin/") + name, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(path(QStringLiteral("bin/") + name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path(QStringLiteral("bin/") + name);
    }

    // A MIME type with its English and German description and its globs, as
    // a package of its own.
    void addType(const QString &type, const QString &comment, const QStringList &globs, const QString &germanComment = {})
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                         "  <mime-type type=\"" + type.toUtf8() + "\">\n"
                         "    <comment>" + comment.toHtmlEscaped().toUtf8() + "</comment>\n";
        if (!germanComment.isEmpty())
            xml += "    <comment xml:lang=\"de\">" + germanComment.toHtmlEscaped().toUtf8() + "</comment>\n";
        for (const QString &g : globs)
            xml += "    <glob pattern=\"" + g.toHtmlEscaped().toUtf8()
                   + (g == g.toLower() ? "\"/>\n" : "\" case-sensitive=\"true\"/>\n");   // kept as written
        xml += "  </mime-type>\n</mime-info>\n";
        write(QStringLiteral("data/mime/packages/") + QString(type).replace(u'/', u'-') + QStringLiteral(".xml"), xml);
    }

    // A desktop entry; extra lines go into its [Desktop Entry] group.
    void addProgram(const QString &id, const QString &name, const QString &exec, const QStringList &types,
                    const QByteArray &extra = {})
    {
        QByteArray entry = "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\n";
        if (!exec.isNull())
            entry += "Exec=" + exec.toUtf8() + "\n";
        entry += "MimeType=" + types.join(u';').toUtf8() + ";\n" + extra;
        write(QStringLiteral("data/applications/") + id, entry);
    }

    void setDefault(const QString &type, const QString &id)
    {
        m_defaults += type.toUtf8() + '=' + id.toUtf8() + '\n';
        write(QStringLiteral("config/mimeapps.list"), "[Default Applications]\n" + m_defaults);
    }

    QString addTemplate(const QString &fileName)
    {
        write(QStringLiteral("Vorlagen/") + fileName, "Vorlage\n");
        return path(QStringLiteral("Vorlagen/") + fileName);
    }

    // An icon of the theme "hicolor" at size x size pixels in one colour.
    QString addIcon(const QString &name, int size, QRgb colour, const char *context = "mimetypes")
    {
        const QString file = path(QStringLiteral("data/icons/hicolor/%1x%1/%2/%3.png").arg(size).arg(QLatin1String(context), name));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        image.save(file, "PNG");
        return file;
    }

    // Builds the user's MIME database from the packages.
    bool update()
    {
        QProcess p;
        p.start(QStringLiteral("update-mime-database"), {path(QStringLiteral("data/mime"))});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_defaults;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};
