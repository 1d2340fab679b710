/*
 * Tests GravaCarregaFiltros, which writes a screen's checkbox states into FiltrosTelemarketing.ini
 * under PastaTemporaria and reads them back into the boxes. The two widget classes give two
 * section names that both hold a box called ckbAgendados. The private helpers build the file and
 * folder paths, read the file back as lines and clear whatever stands at the folder's path. init
 * deletes the file before each test and cleanup removes the folder after it, so every test starts
 * with nothing saved. The tests check the exact saved lines, sections and names kept apart, file
 * and folder permissions, and that links or foreign folders make both calls fail.
 */
#include "controls/widgethelpers.h"
#include "frame/helpers.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

// Two screen classes, as the desk and another screen keep their own sections.
class TF_Primeira : public QWidget {
    Q_OBJECT
public:
    // Tests index boxes by position, so the creation order here fixes boxes[0], [1] and [2] as
    // ckbAgendados, ckbVendas and ckbSemVendas.
    TF_Primeira()
    {
        for (const char *name : {"ckbAgendados", "ckbVendas", "ckbSemVendas"}) {
            auto *b = new QCheckBox(this);
            b->setObjectName(QLatin1String(name));
            boxes << b;
        }
    }
    QList<QCheckBox *> boxes;
};

// Its only box has the same object name as TF_Primeira's first box, so the section alone keeps the
// two saved values apart.
class TF_Outra : public QWidget {
    Q_OBJECT
public:
    TF_Outra()
    {
        box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("ckbAgendados"));
    }
    QCheckBox *box;
};

class TestFilterState : public QObject {
    Q_OBJECT

    QString fileName() const { return PastaTemporaria() + QStringLiteral("FiltrosTelemarketing.ini"); }
    // PastaTemporaria ends in a separator, as fileName shows by appending to it directly. Dropping
    // that separator makes the path name the folder entry itself: a trailing separator would
    // resolve through a link, and QFile::link needs the bare name.
    QString folder() const
    {
        QString f = PastaTemporaria();
        f.chop(1);
        return f;
    }
    // Whatever stands in the folder's place goes; the next save makes it again.
    void removeFolder() const
    {
        // The link test comes first because isDir follows a link, and removeRecursively would then
        // empty the link's target instead of removing the link.
        const QFileInfo fi(folder());
        if (fi.isSymLink() || fi.isFile())
            QFile::remove(folder());
        else if (fi.isDir())
            QDir(folder()).removeRecursively();
    }
    // A missing file gives an empty list, and empty lines are dropped so a trailing newline does
    // not count as a line.
    QStringList lines() const
    {
        QFile f(fileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    // Only the file goes here; the folder is removed in cleanup, so a folder that a test sets up
    // survives until that test ends.
    void init() { QFile::remove(fileName()); }

    // Loading with no file returns false and leaves the box checked as it was set; saving an empty
    // list also returns false.
    void noFileLeavesBoxesAlone()
    {
        TF_Primeira desk;
        desk.boxes[0]->setChecked(true);
        QVERIFY(!GravaCarregaFiltros(FilterState::Load, &desk, desk.boxes));
        QVERIFY(desk.boxes[0]->isChecked());
        QVERIFY(!GravaCarregaFiltros(FilterState::Save, &desk, {}));
    }

    // A checked box is saved as -1 and an unchecked one as 0. Every box gets a line, in list
    // order, between the componentes tags of a section named after the class. The lines are
    // compared exactly, so any indentation or blank line breaks it.
    void roundTripAndExactLines()
    {
        TF_Primeira desk;
        desk.boxes[0]->setChecked(true);
        desk.boxes[2]->setChecked(true);
        QVERIFY(GravaCarregaFiltros(FilterState::Save, &desk, desk.boxes));
        const QStringList expected{
            QStringLiteral("<TF_Primeira>"),
            QStringLiteral("<componentes>"),
            QStringLiteral("componente valor=\"-1\">ckbAgendados</componente>"),
            QStringLiteral("componente valor=\"0\">ckbVendas</componente>"),
            QStringLiteral("componente valor=\"-1\">ckbSemVendas</componente>"),
            QStringLiteral("</componentes>"),
            QStringLiteral("</TF_Primeira>"),
        };
        QCOMPARE(lines(), expected);

        // A fresh screen starts with every box unchecked, so boxes 0 and 2 can only come out
        // checked from the file.
        TF_Primeira other;
        QVERIFY(GravaCarregaFiltros(FilterState::Load, &other, other.boxes));
        QVERIFY(other.boxes[0]->isChecked());
        QVERIFY(!other.boxes[1]->isChecked());
        QVERIFY(other.boxes[2]->isChecked());
    }

    // "ckbVendas" is inside "ckbSemVendas": each box finds its own line only.
    void nameInsideAnotherName()
    {
        TF_Primeira desk;
        desk.boxes[2]->setChecked(true); // ckbSemVendas
        QVERIFY(GravaCarregaFiltros(FilterState::Save, &desk, desk.boxes));
        // The second save flips both boxes. If the lookup matched by substring, ckbVendas would
        // find the ckbSemVendas line and the loaded states would mix up.
        desk.boxes[1]->setChecked(true); // ckbVendas
        desk.boxes[2]->setChecked(false);
        QVERIFY(GravaCarregaFiltros(FilterState::Save, &desk, desk.boxes));
        TF_Primeira loaded;
        QVERIFY(GravaCarregaFiltros(FilterState::Load, &loaded, loaded.boxes));
        QVERIFY(loaded.boxes[1]->isChecked());
        QVERIFY(!loaded.boxes[2]->isChecked());
        // Still 7 lines after two saves: the second save rewrote each box's line in place and
        // added none.
        QCOMPARE(lines().size(), 7);
    }

    void sectionsOfTwoScreensStayApart()
    {
        TF_Primeira desk;
        desk.boxes[0]->setChecked(true);
        QVERIFY(GravaCarregaFiltros(FilterState::Save, &desk, desk.boxes));
        TF_Outra outra;
        outra.box->setChecked(false);
        // The first section takes indices 0 to 6, so the new section's opening tag must be at
        // index 7.
        QVERIFY(GravaCarregaFiltros(FilterState::Save, &outra, {outra.box}));
        // the new section comes after the existing one
        QCOMPARE(lines().at(7), QStringLiteral("<TF_Outra>"));
        QCOMPARE(lines().last(), QStringLiteral("</TF_Outra>"));

        TF_Primeira desk2;
        TF_Outra outra2;
        // outra2 starts checked and must load unchecked. That proves it read the 0 in its own
        // section and not the -1 saved for the same name under TF_Primeira.
        outra2.box->setChecked(true);
        QVERIFY(GravaCarregaFiltros(FilterState::Load, &desk2, desk2.boxes));
        QVERIFY(GravaCarregaFiltros(FilterState::Load, &outra2, {outra2.box}));
        QVERIFY(desk2.boxes[0]->isChecked());
        QVERIFY(!outra2.box->isChecked());
    }

    // A box saved later into an existing section lands inside it, so it loads back.
    void boxAddedToExistingSection()
    {
        TF_Primeira desk;
        QVERIFY(GravaCarregaFiltros(FilterState::Save, &desk, {desk.boxes[0]}));
        TF_Outra outra;
        QVERIFY(GravaCarregaFiltros(FilterState::Save, &outra, {outra.box}));
        desk.boxes[1]->setChecked(true);
        // The section holds only ckbAgendados. ckbVendas and ckbSemVendas are appended before the
        // first closing componentes tag, still inside TF_Primeira, so ckbVendas ends up two lines
        // above that tag.
        QVERIFY(GravaCarregaFiltros(FilterState::Save, &desk, desk.boxes));
        const QStringList l = lines();
        QCOMPARE(l.indexOf(QStringLiteral("componente valor=\"-1\">ckbVendas</componente>")),
                 l.indexOf(QStringLiteral("</componentes>")) - 2);
        TF_Primeira loaded;
        QVERIFY(GravaCarregaFiltros(FilterState::Load, &loaded, loaded.boxes));
        QVERIFY(loaded.boxes[1]->isChecked());
    }

    void fileIsPrivateAndLinksAreNotFollowed()
    {
        TF_Primeira desk;
        QVERIFY(GravaCarregaFiltros(FilterState::Save, &desk, desk.boxes));
        // Neither group nor others may read the file, and others may neither read nor enter the
        // folder.
        QCOMPARE(QFile::permissions(fileName()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(PastaTemporaria()) & (QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        // a link planted in place of the file is refused, and its target untouched
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("alvo"));
        QFile t(target);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("intacto");
        t.close();
        // The file is removed first because QFile::link does not replace an existing file.
        QFile::remove(fileName());
        QVERIFY(QFile::link(target, fileName()));
        // Save must refuse the link and not write through it, so the target keeps its seven bytes.
        QVERIFY(!GravaCarregaFiltros(FilterState::Save, &desk, desk.boxes));
        QFile check(target);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("intacto"));
        // Removing the link leaves init and cleanup facing no link at the file's path.
        QFile::remove(fileName());
    }

    // The folder is opened without following a link and used only when it is the
    // user's and closed to others; otherwise nothing is read, written or changed.
    void unsafeFolderIsRefusedAndLeftAlone_data()
    {
        // kind chooses what is put at the folder's path (a link, a real folder, a folder given to
        // another owner, or a plain file), and mode is the permission set applied to it or to the
        // link's target.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::newRow("link to a private folder") << "link" << 0700;
        QTest::newRow("link to an open folder") << "link" << 0755;
        QTest::newRow("open folder") << "folder" << 0755;
        QTest::newRow("group-writable folder") << "folder" << 0770;
        QTest::newRow("someone else's folder") << "owner" << 0700;
        QTest::newRow("file in its place") << "file" << 0600;
    }
    void unsafeFolderIsRefusedAndLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        // Clears the folder, because the save in an earlier row or test would have made a private
        // one at this path.
        removeFolder();
        QTemporaryDir elsewhere;
        // For the link kind, the real folder is made elsewhere and only a link to it stands at the
        // folder's path. Every other kind works on the folder path itself.
        const QString target = kind == QLatin1String("link") ? elsewhere.filePath(QStringLiteral("alvo")) : folder();
        const QByteArray native = QFile::encodeName(target);
        if (kind == QLatin1String("file")) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(target));
        }
        if (kind == QLatin1String("owner")) {
            // chown to another user needs the superuser, so the row is skipped for anyone else.
            if (::geteuid() != 0)
                QSKIP("only the superuser can give a folder away");
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        }
        QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, folder()));

        TF_Primeira desk;
        desk.boxes[0]->setChecked(true);
        // Save and load must both fail in every row.
        QVERIFY(!GravaCarregaFiltros(FilterState::Save, &desk, desk.boxes));
        QVERIFY(!GravaCarregaFiltros(FilterState::Load, &desk, desk.boxes));
        struct stat st;
        // lstat does not follow links, and native names the target itself. An unchanged mode shows
        // that neither call tightened the permissions it found.
        QCOMPARE(::lstat(native.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        // An empty target shows the refused save created nothing inside it.
        if (kind != QLatin1String("file"))
            QVERIFY(QDir(target).isEmpty());
    }
    // Runs after every row too, clearing links, plain files and foreign folders before the next
    // row.
    void cleanup() { removeFolder(); }
};

TM_TEST_MAIN(TestFilterState)
#include "tst_filterstate.moc"
