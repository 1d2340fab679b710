#pragma once
#include "dataset/field.h"

#include <QStringList>

class DataSet;

// Field preparation for saving through a dataset, run from the after-open
// handler. SetFlagKey: a field named as a key is written, finds the row and is
// part of the key; every other field stops being used to find the row.
void SetFlagKey(DataSet &dataSet, const QStringList &keyFields);
// Each named field gets exactly the given flags and stops being required; with
// no flags it is never written (joined descriptions, computed columns). Names
// the dataset does not have are ignored.
void SetFlagField(DataSet &dataSet, const QStringList &fieldNames, ProviderFlags flags = {});
