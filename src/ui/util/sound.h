#pragma once

#include <QString>

#include <memory>

namespace tamsel::ui {

/// Something that plays the close sound.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    /// Plays the sound from its start; a device that cannot play leaves the program silent.
    virtual void play() = 0;
};

/// The process-wide sound slot: empty at start, filled by `prepareSound`, never emptied again.
/// Only the close-task command plays it.
SoundPlayer* soundPlayer();
/// Puts a player in the slot (the application through `prepareSound`; tests with a recording one).
void setSoundPlayer(std::unique_ptr<SoundPlayer> player);

/// Where `prepareSound` looks for the sound; the application's "ding" mp3 unless changed.
QString soundSource();
void setSoundSource(const QString& resourcePath);

/// Loads the sound so that the first playback starts at once. A missing resource does nothing.
/// The new player takes the slot only once its sound has loaded; a sound it cannot open writes
/// "Sound player not available: " and the reason to the log and leaves the slot as it was.
void prepareSound();

} // namespace tamsel::ui
