// Follow-ups that rest on the journal. A new sale paid while the inventory
// link is off leaves nothing to follow it but its change-log line (written
// with the sale, unsynced) and the usage dates of its items. Its journal
// entry, durable before the cashier is told the sale is stored, is enough to
// write them again, so the dates wait in memory and a checkpoint, at most
// one every two seconds, writes the dates of every sale since (an item sold
// twice is written once) and makes them durable together with the change
// log.
//
// Each process that pays such sales keeps a file "<name>.since" in
// Transactions/.followups, held locked while it lives: the journal offset
// before which the follow-up of every sale it paid is on the disk, and the
// size the change log had then. A start that finds a file no live process
// holds writes again the follow-up of every sale journaled past that offset
// (see CompleteInterruptedSales). Any thread.
#ifndef ZENTIL_SALES_FOLLOW_UP_CHECKPOINT_H_
#define ZENTIL_SALES_FOLLOW_UP_CHECKPOINT_H_

#include <functional>
#include <string>
#include <vector>

#include "money/business.h"

namespace zentil {

// <transactions>/.followups: the checkpoint files, and the markers of sales
// whose stock queue is being written (see sales/sale_follow_up.h).
std::string FollowUpFolder(const std::string& transactions);

// Whether the follow-up of a new sale about to be stored in `folder` may rest
// on its journal entry: the journal is written, the link is off and this
// process's checkpoint file is on the disk. When so, the sale counts as not
// followed up until EndJournalledFollowUp, and no checkpoint passes it.
bool BeginJournalledFollowUp(const Business& folder);

// The sale of a BeginJournalledFollowUp is journaled: `codes` were sold on
// `date`, and their usage dates wait for the next checkpoint. With
// `stored` false the sale was never stored and nothing waits.
void EndJournalledFollowUp(const Business& folder, bool stored,
                           const std::vector<std::string>& codes = {},
                           const std::string& date = "");

// Writes the usage dates waiting for a checkpoint now, unsynced: for
// whoever reads them right after a sale.
void WriteWaitingUsageDates();

// Makes the follow-ups written so far durable and drops this process's
// checkpoint files (a later sale makes a new one): before the program ends,
// and before a backup or restore copies the folder.
void CheckpointFollowUps();

// For each checkpoint file in `folder` that no live process holds (its
// process was killed or the power failed), calls `redo` with the journal
// offset and change-log size it names; the file goes once `redo` returns
// true. A file cut short while it was made names nothing and just goes.
// Returns how many files were redone.
int RedoAbandonedCheckpoints(
    const Business& folder,
    const std::function<bool(long long journal_offset, long long change_log_size)>& redo);

}  // namespace zentil

#endif  // ZENTIL_SALES_FOLLOW_UP_CHECKPOINT_H_
