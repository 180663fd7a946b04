// What a user's system gets: the files `cmake --install` places, checked with the validators a
// distribution runs, and the Debian package built from them, read back with dpkg-deb. Nothing
// is installed into the system.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

const QString AppId = QStringLiteral("io.github.sifterra.Sifterra");
// Both come from the build; Version must appear as a metainfo release and in the package file
// name.
const QString Version = QStringLiteral(SIFTERRA_VERSION);
const QString SourceDir = QStringLiteral(SIFTERRA_SOURCE_DIR);
const QString BuildDir = QStringLiteral(SIFTERRA_BUILD_DIR);

struct Output {
    // Stays -1 when the program did not start, did not finish in time or crashed.
    int exitCode = -1;
    QString text; // standard output and standard error together
};

Output Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Output output;
    // On either timeout the process is killed and given five seconds to end, so it does not
    // outlive the test; the text then names the program and Qt's error.
    if (!process.waitForStarted(10'000) || !process.waitForFinished(240'000)) {
        process.kill();
        process.waitForFinished(5'000);
        output.text = program + QStringLiteral(" did not run to its end: ") + process.errorString();
        return output;
    }
    output.text = QString::fromUtf8(process.readAll());
    // A crash gives -1 whatever exit code Qt reports for it.
    output.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return output;
}

// The [Desktop Entry] group of a desktop file, key (with its locale) to value.
QHash<QString, QString> DesktopEntry(const QString &path)
{
    QFile file(path);
    QHash<QString, QString> entry;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    // Set at each group header, so keys of any other group are skipped.
    bool inGroup = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inGroup = line == u"[Desktop Entry]";
        else if (inGroup && line.contains(u'=') && !line.startsWith(u'#'))
            entry.insert(line.section(u'=', 0, 0).trimmed(), line.section(u'=', 1));
    }
    return entry;
}

bool HasHan(const QString &text)
{
    // Compiled once; matches any Han character.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// The package names of a Depends field, every alternative included, versions dropped.
QStringList DependencyNames(const QString &field)
{
    QStringList names;
    // Splitting on commas, then on |, then keeping the first word gives, for a (>= 1), b | c, the
    // names a, b and c.
    for (const QString &alternatives : field.split(u',', Qt::SkipEmptyParts))
        for (const QString &dependency : alternatives.split(u'|', Qt::SkipEmptyParts))
            names.append(dependency.trimmed().section(u' ', 0, 0));
    return names;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void desktop_entry_validates();
    void metainfo_validates();
    void menu_entry_starts_the_installed_program();
    void desktop_entry_speaks_chinese_data();
    void desktop_entry_speaks_chinese();
    void metainfo_describes_this_release();
    void metainfo_screenshots_are_the_readme_s();
    void icons_have_their_sizes_data();
    void icons_have_their_sizes();

    void package_file_name();
    void package_fields_data();
    void package_fields();
    void package_depends_data();
    void package_depends();
    void package_carries_every_installed_file();
    void package_carries_data();
    void package_carries();

private:
    // Maps a path below usr/ into the staging folder, where the install step put its files.
    QString Staged(const QString &path) const { return m_stage.filePath(u"usr/"_qs + path); }
    QString Field(const QString &name) const;

    // Both folders live for the whole test case and are removed with it; initTestCase fills them
    // once.
    QTemporaryDir m_stage;
    QTemporaryDir m_packageDir;
    QString m_package;
};

void TestPackage::initTestCase()
{
    QVERIFY(m_stage.isValid() && m_packageDir.isValid());
    // Installed under a temporary prefix, so nothing lands in the system.
    const Output install
        = Run(QStringLiteral(CMAKE_COMMAND),
              { u"--install"_qs, BuildDir, u"--prefix"_qs, m_stage.filePath(u"usr"_qs) });
    QVERIFY2(install.exitCode == 0, qPrintable(install.text));

    // cpack reads the build's config and writes its output into the package folder.
    const Output pack = Run(
        QStringLiteral(CPACK_COMMAND),
        { u"--config"_qs, BuildDir + u"/CPackConfig.cmake"_qs, u"-B"_qs, m_packageDir.path() });
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.text));
    const QStringList built = QDir(m_packageDir.path()).entryList({ u"*.deb"_qs }, QDir::Files);
    // Exactly one .deb must be built; the tests below all read that file.
    QCOMPARE(built.size(), 1);
    m_package = m_packageDir.filePath(built.first());
}

QString TestPackage::Field(const QString &name) const
{
    const Output field = Run(u"dpkg-deb"_qs, { u"--field"_qs, m_package, name });
    // Empty on failure, so a missing field fails the comparing test rather than stopping the run.
    return field.exitCode == 0 ? field.text.trimmed() : QString();
}

void TestPackage::desktop_entry_validates()
{
    // The validator's hints (two main categories, for one) count as failures too.
    const Output check = Run(u"desktop-file-validate"_qs,
                             { Staged(u"share/applications/"_qs + AppId + u".desktop"_qs) });
    // Passing needs exit code 0 and no output at all.
    QVERIFY2(check.exitCode == 0 && check.text.trimmed().isEmpty(), qPrintable(check.text));
}

void TestPackage::metainfo_validates()
{
    // --strict fails on warnings and infos as well as errors; only pedantic remarks pass.
    const Output check = Run(u"appstreamcli"_qs,
                             { u"validate"_qs, u"--no-net"_qs, u"--strict"_qs,
                               Staged(u"share/metainfo/"_qs + AppId + u".metainfo.xml"_qs) });
    QVERIFY2(check.exitCode == 0, qPrintable(check.text));
}

void TestPackage::menu_entry_starts_the_installed_program()
{
    const auto entry = DesktopEntry(Staged(u"share/applications/"_qs + AppId + u".desktop"_qs));
    // The first word of Exec is the program; the rest are its arguments.
    const QString program = entry.value(u"Exec"_qs).section(u' ', 0, 0);
    QVERIFY(!program.isEmpty());
    // A bare name is looked up on the PATH, where the package puts the program.
    QVERIFY2(!program.contains(u'/'), qPrintable(program));
    QVERIFY2(QFileInfo(Staged(u"bin/"_qs + program)).isExecutable(), qPrintable(program));
    // Must equal AppId, the name the icons are installed under.
    QCOMPARE(entry.value(u"Icon"_qs), AppId);
}

void TestPackage::desktop_entry_speaks_chinese_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("name") << u"Name"_qs;
    QTest::newRow("generic name") << u"GenericName"_qs;
    QTest::newRow("comment") << u"Comment"_qs;
    QTest::newRow("keywords") << u"Keywords"_qs;
}

void TestPackage::desktop_entry_speaks_chinese()
{
    QFETCH(QString, key);
    const auto entry = DesktopEntry(Staged(u"share/applications/"_qs + AppId + u".desktop"_qs));
    const QString english = entry.value(key);
    const QString chinese = entry.value(key + u"[zh_CN]"_qs);
    // The untranslated value must exist and hold no Han characters; its zh_CN form must hold at
    // least one.
    QVERIFY2(!english.isEmpty() && !HasHan(english), qPrintable(english));
    QVERIFY2(HasHan(chinese), qPrintable(chinese));
}

void TestPackage::metainfo_describes_this_release()
{
    QFile file(Staged(u"share/metainfo/"_qs + AppId + u".metainfo.xml"_qs));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList releases;
    QString launchable;
    while (!xml.atEnd()) {
        xml.readNext();
        // Collects every release version; launchable's text is a desktop file name.
        if (xml.isStartElement() && xml.name() == u"release")
            releases.append(xml.attributes().value(u"version"_qs).toString());
        else if (xml.isStartElement() && xml.name() == u"launchable")
            launchable = xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY2(releases.contains(Version), qPrintable(releases.join(u", "_qs)));
    // launchable must name a desktop file the install step placed.
    QVERIFY(QFileInfo::exists(Staged(u"share/applications/"_qs + launchable)));
}

// Each screenshot the software centres show is a picture of the README, with the size it
// really has.
void TestPackage::metainfo_screenshots_are_the_readme_s()
{
    QFile file(Staged(u"share/metainfo/"_qs + AppId + u".metainfo.xml"_qs));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QFile readme(SourceDir + u"/README.md"_qs);
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString readmeText = QString::fromUtf8(readme.readAll());

    QXmlStreamReader xml(&file);
    int images = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"image")
            continue;
        const int width = xml.attributes().value(u"width"_qs).toInt();
        const int height = xml.attributes().value(u"height"_qs).toInt();
        // The path of the image address without its leading slash, read as relative to the source
        // tree: an address ending /docs/shot.png gives docs/shot.png.
        const QString path = QUrl(xml.readElementText()).path().mid(1);
        ++images;
        // The README must use that path as a link target in parentheses.
        QVERIFY2(readmeText.contains(u"(%1)"_qs.arg(path)), qPrintable(path));
        const QImageReader picture(SourceDir + u'/' + path);
        // The size the metainfo declares must be the picture's real size.
        QCOMPARE(picture.size(), QSize(width, height));
    }
    QVERIFY(!xml.hasError());
    // A metainfo with no screenshot fails too.
    QVERIFY(images > 0);
}

void TestPackage::icons_have_their_sizes_data()
{
    QTest::addColumn<int>("size");
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        QTest::addRow("%dx%d", size, size) << size;
}

void TestPackage::icons_have_their_sizes()
{
    QFETCH(int, size);
    const QString path
        = Staged(u"share/icons/hicolor/%1x%1/apps/"_qs.arg(size) + AppId + u".png"_qs);
    QImageReader icon(path);
    // Checked from the file's content, not only its name.
    QCOMPARE(icon.format(), QByteArray("png"));
    QCOMPARE(icon.size(), QSize(size, size));
    // Drawn from the scalable icon, whose corners are transparent: not an opaque stand-in.
    const QImage image = icon.read();
    // The top-left corner pixel must be fully transparent.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TestPackage::package_file_name()
{
    const Output architecture = Run(u"dpkg"_qs, { u"--print-architecture"_qs });
    QCOMPARE(architecture.exitCode, 0);
    // Named as package_version_architecture.deb with this machine's architecture; version 2.0 on
    // amd64 gives sifterra_2.0_amd64.deb.
    QCOMPARE(QFileInfo(m_package).fileName(),
             u"sifterra_%1_%2.deb"_qs.arg(Version, architecture.text.trimmed()));
}

void TestPackage::package_fields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("name") << u"Package"_qs << u"sifterra"_qs;
    // Escaped so the dots in the version match only dots.
    QTest::newRow("version") << u"Version"_qs << QRegularExpression::escape(Version);
    QTest::newRow("maintainer") << u"Maintainer"_qs << u"[^<>]+ <[^@<>]+@[^@<>]+\\.example>"_qs;
    QTest::newRow("section") << u"Section"_qs << u"net"_qs;
    QTest::newRow("homepage under .example") << u"Homepage"_qs << u"https://[a-z.]+\\.example/"_qs;
    // A short line, then the long form: lines that start with a blank, a paragraph break as " .".
    QTest::newRow("short and long description")
        << u"Description"_qs << u"[^\\n]{10,79}(\\n [^\\n]{1,79}){3,}"_qs;
}

void TestPackage::package_fields()
{
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    const QString value = Field(field);
    // Anchored, so the whole field value must match, not just part of it.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
    QVERIFY2(whole.match(value).hasMatch(), qPrintable(field + u": "_qs + value));
}

void TestPackage::package_depends_data()
{
    QTest::addColumn<QString>("dependency");
    QTest::newRow("Qt widgets") << u"libqt6widgets6"_qs;
    QTest::newRow("Qt WebEngine widgets") << u"libqt6webenginewidgets6"_qs;
    QTest::newRow("Qt WebEngine core") << u"libqt6webenginecore6"_qs;
    QTest::newRow("Qt WebEngine helper process") << u"libqt6webenginecore6-bin"_qs;
    QTest::newRow("Chinese font") << u"fonts-wqy-zenhei"_qs;
}

void TestPackage::package_depends()
{
    QFETCH(QString, dependency);
    const QString depends = Field(u"Depends"_qs);
    // Any alternative counts, so a dependency named after | is found too.
    QVERIFY2(DependencyNames(depends).contains(dependency), qPrintable(depends));
}

// The package is what the install step places, no more and no less.
void TestPackage::package_carries_every_installed_file()
{
    QStringList staged;
    // Hidden files are listed as well; directories are not.
    QDirIterator it(m_stage.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        staged.append(QDir(m_stage.path()).relativeFilePath(it.next()));
    staged.sort();
    QVERIFY(staged.contains(u"usr/bin/sifterra"_qs));

    const Output contents = Run(u"dpkg-deb"_qs, { u"--contents"_qs, m_package });
    QCOMPARE(contents.exitCode, 0);
    QStringList packaged;
    for (const QString &line : contents.text.split(u'\n', Qt::SkipEmptyParts)) {
        // The path is the last column of each listing line; lines starting with d are directories
        // and are left out, as the staged list holds files only.
        const QString path = line.section(u' ', -1);
        if (!line.startsWith(u'd'))
            packaged.append(path.mid(2)); // "./usr/..."
    }
    packaged.sort();
    // Both lists are sorted, so equality means no file is missing or extra, whatever the listing
    // order.
    QCOMPARE(packaged, staged);
}

void TestPackage::package_carries_data()
{
    QTest::addColumn<QString>("pattern");
    // The program must carry exactly these permission bits.
    QTest::newRow("program") << u"-rwxr-xr-x .* \\./usr/bin/sifterra"_qs;
    // The browser is a module the program loads from its private folder of the library folder.
    QTest::newRow("browser module")
        << u"-rw-r--r-- .* \\./usr/lib/([a-z0-9_-]+/)?sifterra/sifterra-webengine\\.so"_qs;
    QTest::newRow("menu entry")
        << u".* \\./usr/share/applications/io\\.github\\.sifterra\\.Sifterra\\.desktop"_qs;
    QTest::newRow("metainfo")
        << u".* \\./usr/share/metainfo/io\\.github\\.sifterra\\.Sifterra\\.metainfo\\.xml"_qs;
    QTest::newRow("scalable icon")
        << u".* \\./usr/share/icons/hicolor/scalable/apps/io\\.github\\.sifterra\\.Sifterra\\.svg"_qs;
    QTest::newRow("48 px icon")
        << u".* \\./usr/share/icons/hicolor/48x48/apps/io\\.github\\.sifterra\\.Sifterra\\.png"_qs;
}

void TestPackage::package_carries()
{
    QFETCH(QString, pattern);
    const Output contents = Run(u"dpkg-deb"_qs, { u"--contents"_qs, m_package });
    QCOMPARE(contents.exitCode, 0);
    // With MultilineOption, ^ and $ match at each line, so a pattern must match one whole listing
    // line.
    const QRegularExpression line(u"^"_qs + pattern + u"$"_qs, QRegularExpression::MultilineOption);
    QVERIFY2(line.match(contents.text).hasMatch(), qPrintable(contents.text));
}

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
