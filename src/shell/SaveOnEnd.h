// SaveOnEnd: the exit hook, which saves the options and the game in progress as the program ends.
#pragma once

namespace vsm {

// The quick game whose frames are being played (an end that does not unwind through its loop),
// then saveOptions, then shows the system pointer again; when the program ends on an error, only
// the options document is written (one line says so). A save that fails is told as any other
// (SaveNotice) and makes the program's status 1 (NoteEndSaveFailed). Returns -1 when a save failed,
// else 0.
int saveOnEnd();

} // namespace vsm
