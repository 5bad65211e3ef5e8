// SongFiles: a song's file opened again, by its name, for as long as a voice decodes it, and never
// more than a few at once, so that no number of songs played in one run uses up the descriptors.
#pragma once

#include <memory>
#include <string>

namespace vsm {

class ByteSource;

// The most songs' files open at once for their voices: the game plays one or two at a time (a screen's
// song, a story's voice over its music, the last screen's song still being let go), and a song
// stopped as too costly may keep its file a moment longer for its second measure.
constexpr int MOST_SONG_FILES = 4;

// Opens the song's file at path for a voice to read, without waiting (a pipe is refused before it is
// opened); it closes when the last holder lets it go. Null when it cannot be opened, why then saying
// so in words fit for a printed line ("cannot be read: Too many open files", "is gone", or that
// MOST_SONG_FILES are open already). Prints nothing: any thread may call it.
std::shared_ptr<const ByteSource> OpenSongFile(const std::string& path, std::string& why);
// How many songs' files are open now.
int SongFilesOpen();

} // namespace vsm
