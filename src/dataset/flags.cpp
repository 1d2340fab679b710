/*
 * Sets the provider flags that the save path reads. SetFlagKey rewrites every field, matching key
 * names without regard to case, while SetFlagField replaces flags only on the fields that
 * findField finds.
 */
#include "dataset/flags.h"
#include "dataset/dataset.h"

void SetFlagKey(DataSet &dataSet, const QStringList &keyFields)
{
    for (const auto &f : dataSet.fields()) {
        // Non-key fields keep their other flags, InUpdate included; only InWhere and InKey are
        // cleared from them.
        if (keyFields.contains(f->name(), Qt::CaseInsensitive))
            f->setProviderFlags(ProviderFlag::InUpdate | ProviderFlag::InWhere | ProviderFlag::InKey);
        else
            f->setProviderFlags(f->providerFlags() & ~(ProviderFlag::InWhere | ProviderFlag::InKey));
    }
}

void SetFlagField(DataSet &dataSet, const QStringList &fieldNames, ProviderFlags flags)
{
    for (const QString &name : fieldNames) {
        if (Field *f = dataSet.findField(name)) {
            f->setProviderFlags(flags);
            f->setRequired(false);
        }
    }
}
