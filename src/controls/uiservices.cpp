/*
 * Sets up the user-interface services at start-up. It installs the dialogs first, then forces a
 * pt_BR default locale and adds Qt's qtbase translator at most once per application object.
 */
#include "controls/uiservices.h"
#include "controls/dialogs.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

void installUserInterfaceServices()
{
    Dialogs::install();
    installQtTranslations();
}

void installQtTranslations()
{
    // The QPointer becomes null when the translator is destroyed, which lets a later application
    // object get its own translator.
    static QPointer<QTranslator> own; // child of the application: goes with it
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || own)
        return;
    if (QLocale().language() != QLocale::Portuguese)
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // a host that translates Qt already says "Sim" for "Yes"
    if (QCoreApplication::translate("QPlatformTheme", "&Yes") != QLatin1String("&Yes"))
        return;
    auto *t = new QTranslator(app);
    if (!t->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return;
    }
    QCoreApplication::installTranslator(t);
    own = t;
}
