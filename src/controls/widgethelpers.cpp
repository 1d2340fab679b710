/*
 * Helpers for form screens. HabilitaControles walks a container's widget tree, making line edits
 * read-only and enabling or disabling other controls. MarcaSemEvento sets a check box while its
 * signals are blocked. GravaCarregaFiltros keeps check-box states per screen class in a line-based
 * file inside a private cache folder. The file holds one '<Class>' … '</Class>' section per screen
 * class, each wrapping a '<componentes>' block of entry lines. Saving rewrites the whole file
 * through QSaveFile; loading applies the stored states through MarcaSemEvento, so no change
 * handlers run.
 */
#include "controls/widgethelpers.h"
#include "frame/errors.h"
#include "frame/helpers.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QScreen>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A group box that only holds radio buttons: a radio group, switched as a whole.
bool isRadioGroup(QWidget *w)
{
    auto *box = qobject_cast<QGroupBox *>(w);
    if (!box)
        return false;
    // Only direct children count, and an empty box is not a radio group, so HabilitaControles
    // leaves such a box as it is.
    const auto children = box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    if (children.isEmpty())
        return false;
    for (QWidget *c : children)
        if (!qobject_cast<QRadioButton *>(c))
            return false;
    return true;
}

// Widgets whose children are their own parts (an edit's buttons, a combo's popup,
// a grid's editors, a tab bar's arrows), not controls placed in them.
bool ownsItsChildren(QWidget *w)
{
    // QAbstractButton is listed so that check boxes and buttons are switched themselves rather
    // than searched for inner widgets.
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)
           || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
           || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QTabBar *>(w)
           || qobject_cast<QAbstractButton *>(w);
}

} // namespace

void HabilitaControles(QWidget *container, bool enable)
{
    if (!container)
        return;
    const auto children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (w->isWindow())
            continue; // popups and dialogs parented here are not its controls
        // Containers are recursed into first, so a frame's controls are set even when the frame
        // itself is not switched.
        if (!ownsItsChildren(w) && !w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
            HabilitaControles(w, enable);
        // Line edits stay enabled and only become read-only, so their text can still be selected.
        if (auto *le = qobject_cast<QLineEdit *>(w)) {
            le->setReadOnly(!enable);
        } else if (qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
                   || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractButton *>(w) || isRadioGroup(w)) {
            // other edits, date edits, buttons, check boxes, radio groups; a group
            // box used as a frame stays as it is, its controls were set above
            w->setEnabled(enable);
        }
    }
}

void MarcaSemEvento(bool checked, QObject *component)
{
    auto *box = qobject_cast<QCheckBox *>(component);
    if (!box)
        return;
    // The blocker restores the box's signals when it leaves scope, so no toggled or stateChanged
    // handler fires for this change.
    const QSignalBlocker block(box);
    box->setChecked(checked);
}


// ---- filter-state file ----

namespace {

// The user's own folder for the file: created 0700, refused (never repaired) when
// it is a link, not a folder, someone else's or open to others.
bool privateFolderOk(const QString &dir)
{
    QString path = dir;
    // For example, '/h/.cache/telemarketing/' becomes '/h/.cache/telemarketing'.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1); // a trailing slash would make the checks follow a link
    const QByteArray native = QFile::encodeName(path);
    // Parent folders are made with default permissions; only the last folder is created 0700 by
    // mkdir. An existing folder (EEXIST) goes on to the checks below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // O_NOFOLLOW makes the open fail on a symbolic link, and fstat on the descriptor checks
    // exactly the folder that was opened.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Accepted only for a directory owned by the effective user with no group or other permission
    // bits: mode 0700 passes, 0750 fails.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
                    && (st.st_mode & 077) == 0;
    ::close(fd);
    return ok;
}

// Something other than a plain file (a link, a FIFO, a folder) in the file's place.
bool occupiedByOther(const QString &path)
{
    struct stat st;
    // lstat does not follow links, so a link pointing at a regular file still counts as occupied;
    // a missing file makes lstat fail and is not.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

QString entryLine(const QString &name, bool checked)
{
    // -1 stands for checked and 0 for unchecked, e.g. 'componente valor="-1">box1</componente>'.
    return QStringLiteral("componente valor=\"") + (checked ? QStringLiteral("-1") : QStringLiteral("0"))
           + QStringLiteral("\">") + name + QStringLiteral("</componente>");
}

// The entry line of exactly this component, between header and footer.
int findEntry(const QStringList &lines, const QString &name, int header, int footer)
{
    const QString tail = QStringLiteral("\">") + name + QStringLiteral("</componente>");
    // Only lines strictly between the header and footer are searched, so a same-named box in
    // another screen's section is never matched.
    for (int i = header + 1; i < footer && i < lines.size(); ++i) {
        const QString l = lines[i].trimmed();
        if (l.startsWith(QStringLiteral("componente valor=\"")) && l.endsWith(tail)) {
            // 18 is the length of the 'componente valor="' prefix, and the middle that remains is
            // the state. A quote inside it means the tail matched only the end of a different
            // name, e.g. 'a">b' for name 'b'.
            const QString state = l.mid(18, l.size() - 18 - tail.size());
            if (!state.contains(QLatin1Char('"')))
                return i;
        }
    }
    return -1;
}

int findExact(const QStringList &lines, const QString &text, int from = 0)
{
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].trimmed() == text)
            return i;
    return -1;
}

} // namespace

QString PastaTemporaria()
{
    // Falls back to ~/.cache when Qt reports no cache location.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/telemarketing/");
}

bool GravaCarregaFiltros(FilterState mode, QWidget *screen, const QList<QCheckBox *> &boxes)
{
    // With no boxes or no screen, false is returned before the disk is touched.
    if (boxes.isEmpty() || !screen)
        return false;
    bool headerFound = false;
    try {
        const QString dir = PastaTemporaria();
        if (!privateFolderOk(dir))
            return false;
        const QString fileName = dir + QStringLiteral("FiltrosTelemarketing.ini");
        // A link, FIFO or folder in the file's place makes both save and load fail, so it is
        // neither read nor replaced.
        if (occupiedByOther(fileName))
            return false;
        // The section is keyed by the screen's C++ class name, so every instance of one class
        // shares the same saved states.
        const QString cls = QString::fromLatin1(screen->metaObject()->className());
        const QString header = QLatin1Char('<') + cls + QLatin1Char('>');
        const QString footer = QStringLiteral("</") + cls + QLatin1Char('>');

        QStringList lines;
        const bool exists = QFileInfo::exists(fileName);
        if (exists) {
            QFile f(fileName);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            QString text = QString::fromUtf8(f.readAll());
            // CRLF files are read as LF; a final newline would leave an empty last line, which is
            // dropped.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            lines = text.split(QLatin1Char('\n'));
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
        }
        int h = findExact(lines, header);
        int ft = h < 0 ? -1 : findExact(lines, footer, h + 1);
        // A header without a footer makes the section run to the end of the file.
        if (h >= 0 && ft < 0)
            ft = int(lines.size());

        if (mode == FilterState::Save) {
            if (h < 0) {
                // A new section is appended at the end of the file, with every box in list order.
                lines << header << QStringLiteral("<componentes>");
                for (QCheckBox *b : boxes)
                    lines << entryLine(b->objectName(), b->isChecked());
                lines << QStringLiteral("</componentes>") << footer;
            } else {
                for (QCheckBox *b : boxes) {
                    const QString line = entryLine(b->objectName(), b->isChecked());
                    const int at = findEntry(lines, b->objectName(), h, ft);
                    if (at >= 0) {
                        lines[at] = line;
                    } else {
                        // inside the section, before its closing tags
                        int close = -1;
                        // The last '</componentes>' inside the section wins; without one, the
                        // entry goes just before the footer.
                        for (int i = h + 1; i < ft; ++i)
                            if (lines[i].trimmed() == QLatin1String("</componentes>"))
                                close = i;
                        const int pos = close >= 0 ? close : ft;
                        lines.insert(pos, line);
                        // Each insertion moves the footer down one line, which keeps later
                        // searches inside the section.
                        ++ft;
                    }
                }
            }
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed write leaves the old file in place.
            QSaveFile out(fileName);
            if (!out.open(QIODevice::WriteOnly))
                return false;
            QByteArray data = lines.join(QLatin1Char('\n')).toUtf8();
            data += '\n';
            out.write(data);
            if (!out.commit())
                return false;
            // Restricts the file to owner read and write.
            QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return true;
        }

        // Loading needs both the file and this class's section; otherwise no box is touched and
        // false is returned.
        if (!exists || h < 0)
            return false;
        headerFound = true;
        for (QCheckBox *b : boxes) {
            const int at = findEntry(lines, b->objectName(), h, ft);
            if (at < 0)
                continue;
            const QString &l = lines[at];
            // The state lies between the first '="' and the first '">' of the line.
            const int a = l.indexOf(QStringLiteral("=\""));
            const int z = l.indexOf(QStringLiteral("\">"));
            if (a < 0 || z < a)
                continue;
            const QString state = l.mid(a + 2, z - a - 2);
            // The name is looked up again among the screen's descendants, so the box that gets set
            // is whichever same-named child findChild returns, not necessarily b.
            auto *target = screen->findChild<QCheckBox *>(b->objectName());
            if (!target)
                continue;
            // Any state other than -1 or 0 leaves the box unchanged.
            if (state == QLatin1String("-1"))
                MarcaSemEvento(true, target);
            else if (state == QLatin1String("0"))
                MarcaSemEvento(false, target);
        }
        return true;
    } catch (...) {
        // An exception before the section was found gives false; one raised while applying states
        // gives true.
        return headerFound;
    }
}

void fillScreen(QWidget *window)
{
    // expandedTo keeps at least the window's minimum size hint, so on a small screen the window
    // can reach past the free area. When no screen is known, the window is left unchanged.
    if (QScreen *s = window->screen())
        window->setGeometry(QRect(s->availableGeometry().topLeft(),
                                  s->availableGeometry().size().expandedTo(window->minimumSizeHint())));
}
