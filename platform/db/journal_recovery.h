#pragma once
// Takes back a write that a killed process left half done, from the journal
// file it left beside the table (undo_journal.h).
//
// The change is taken back only when every byte it may have touched still
// holds a value the change itself gave it (before, during or after), and the
// files are no shorter and no longer than it could have made them: then the
// files are provably as the dead process left them. Otherwise another
// program (the ERP) wrote since, and putting old bytes back would destroy
// its work: the journal is dropped and the files are left alone.
#include <string>

#include "platform/db/binary_file.h"

namespace quenlo::platform::db {

struct JournalRecovery {
  enum class Outcome { NoJournal, RolledBack, Discarded };
  Outcome outcome = Outcome::NoJournal;
  std::string reason;  // why a journal was discarded
};

// `table` is the table file, open for writing and holding the header lock
// that writers take, so no live writer of this engine is midway. Raises
// DbError only when the rollback itself fails.
JournalRecovery RecoverInterruptedWrite(BinaryFile& table, const std::string& journalPath);

}  // namespace quenlo::platform::db
