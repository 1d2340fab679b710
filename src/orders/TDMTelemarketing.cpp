/*
 * Builds the order data module's datasets from the group tables, keeps the global DMTelemarketing
 * on the newest live module, and forwards dataset events to an owning attendance. Each set is
 * created as a child of the module, takes its statement from the "orders" folder and is stored in
 * its member pointer. An after-open hook then applies its display formats and the spec's callback.
 */
#include "orders/TDMTelemarketing.h"
#include "frame/errors.h"
#include "frame/sqlres.h"
#include "orders/dmsets.h"

#include <QList>

TDMTelemarketing *DMTelemarketing = nullptr;

namespace {

// Live modules, oldest first: the reference falls back to the newest survivor.
QList<TDMTelemarketing *> g_modules;

} // namespace

// --- the set tables

QString dm::sql(const char *name)
{
    static const SqlFolder orders("orders");
    return orders(name);
}

void dm::applyFormats(DataSet &ds, const Formats &formats)
{
    // Fields named in a format but absent from the dataset are skipped.
    for (const Format &format : formats)
        for (const char *name : format.fields)
            if (Field *f = ds.findField(QString::fromUtf8(name)))
                f->setDisplayFormat(QString::fromUtf8(format.format));
}

void dm::createSets(TDMTelemarketing &dm, const std::vector<SetSpec> &group)
{
    for (const SetSpec &spec : group) {
        auto *ds = new DataSet(QString::fromLatin1(spec.name), &dm);
        ds->setSql(sql(spec.statement));
        dm.*spec.member = ds;
        if (!spec.formats.empty() || spec.opened) {
            // The hook holds a reference to the spec, so the group table must outlive the module;
            // it is installed only when there are formats or a callback.
            ds->events.afterOpen = [&dm, &spec](DataSet &d) {
                applyFormats(d, spec.formats);
                if (spec.opened)
                    spec.opened(dm, d);
            };
        }
        if (spec.configure)
            spec.configure(dm, *ds);
    }
}

// --- AttendanceEvents

AttendanceEvents::~AttendanceEvents() = default;

// --- TDMTelemarketing

TDMTelemarketing::TDMTelemarketing(QObject *owner)
    : QObject(owner), m_attendance(dynamic_cast<AttendanceEvents *>(owner))
{
    setObjectName(QStringLiteral("DMTelemarketing"));
    for (const auto *group : {&dm::orderSets(), &dm::headerLists(), &dm::clientSets(), &dm::catalogueSets(), &dm::chartSets()})
        dm::createSets(*this, *group);

    // Only a module owned by an attendance clears the session's temporary items, and does so after
    // every set exists.
    if (m_attendance)
        limpaTempItens();
    g_modules.append(this);
    DMTelemarketing = this;
}

TDMTelemarketing::~TDMTelemarketing()
{
    g_modules.removeAll(this);
    if (DMTelemarketing == this)
        DMTelemarketing = g_modules.isEmpty() ? nullptr : g_modules.last();
    if (m_attendance) {
        try {
            limpaTempItens();
        } catch (const TmError &) {
            // the connection is gone: its session's rows are out of reach anyway
        }
    }
}

// A handler that passes the event on to the owning attendance while it listens.
DataSetEvent TDMTelemarketing::forward(void (AttendanceEvents::*handler)(DataSet &)) const
{
    return [this, handler](DataSet &d) {
        // Listening is checked at each event, so a handler built once stays silent before the
        // attendance starts and after it ends.
        if (AttendanceEvents *a = receiver())
            (a->*handler)(d);
    };
}

AttendanceEvents *TDMTelemarketing::receiver() const
{
    return m_attendance && m_attendance->listening() ? m_attendance : nullptr;
}

namespace {
TDMTelemarketing::ReconcileHandler &installedReconcileHandler()
{
    // One handler shared by every module, empty until setReconcileHandler is called.
    static TDMTelemarketing::ReconcileHandler handler;
    return handler;
}
} // namespace

void TDMTelemarketing::setReconcileHandler(ReconcileHandler handler)
{
    installedReconcileHandler() = std::move(handler);
}

const TDMTelemarketing::ReconcileHandler &TDMTelemarketing::reconcileHandler()
{
    return installedReconcileHandler();
}
