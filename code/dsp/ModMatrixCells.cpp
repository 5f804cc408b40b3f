// The four matrix rows resolved from the cell names.
#include "dsp/ModMatrixCells.h"

#include <algorithm>

int ModMatrixCells::setCell(int row, int column, std::string_view name)
{
    // Rows out of range, and columns other than the three name columns, change nothing. Amount
    // columns go through setAmounts instead.
    if (row < 0 || row >= kNumModRows)
        return -1;
    AtomicRow& r = _rows[row];
    switch (column) {
    case kModColumnSource: {
        // A name missing from the table gives -1, clamped here to 0 ("off"): an unknown source
        // name stores and returns 0.
        const int i = std::max(modSourceIndex(name), 0);
        r.source.store(i, std::memory_order_relaxed);
        return i;
    }
    case kModColumnControl: {
        const int i = std::max(modControlIndex(name), 0);
        r.control.store(i, std::memory_order_relaxed);
        return i;
    }
    case kModColumnDestination: {
        // Destinations keep -1 for an unknown name, which routeModMatrix skips, so such a row
        // routes nothing.
        const int i = modDestinationIndex(name);
        r.destination.store(i, std::memory_order_relaxed);
        return i;
    }
    default:
        return -1;
    }
}

void ModMatrixCells::setAmounts(int row, float amount1, float amount2)
{
    if (row < 0 || row >= kNumModRows)
        return;
    _rows[row].amount1.store(amount1, std::memory_order_relaxed);
    _rows[row].amount2.store(amount2, std::memory_order_relaxed);
}

// Each field is loaded separately, so a row read while the main thread is writing it can mix old
// and new fields. Each field is still whole.
void ModMatrixCells::readRows(ModMatrixRow out[kNumModRows]) const
{
    for (int i = 0; i < kNumModRows; ++i) {
        const AtomicRow& r = _rows[i];
        out[i].source = r.source.load(std::memory_order_relaxed);
        out[i].control = r.control.load(std::memory_order_relaxed);
        out[i].destination = r.destination.load(std::memory_order_relaxed);
        out[i].amount1 = r.amount1.load(std::memory_order_relaxed);
        out[i].amount2 = r.amount2.load(std::memory_order_relaxed);
    }
}
