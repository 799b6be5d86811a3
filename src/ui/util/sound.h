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

/// The close-task sound: empty at start, filled by `prepare`, never emptied again. Only the
/// close-task command plays it.
class SoundSlot
{
public:
    SoundSlot();
    ~SoundSlot();
    SoundSlot(const SoundSlot&) = delete;
    SoundSlot& operator=(const SoundSlot&) = delete;

    /// The player in the slot; null until a sound has loaded.
    SoundPlayer* player() const { return m_player.get(); }
    /// Puts a player in the slot (`prepare` does; tests put a recording one). Null changes nothing.
    void setPlayer(std::unique_ptr<SoundPlayer> player);

    /// Where `prepare` looks for the sound; the application's "ding" (a WAV) unless changed.
    const QString& source() const { return m_source; }
    void setSource(const QString& resourcePath) { m_source = resourcePath; }

    /// Loads the sound so that the first playback starts at once. A missing resource does nothing.
    /// The new player takes the slot only once its sound has loaded; a sound it cannot open writes
    /// "Sound player not available: " and the reason to the log and leaves the slot as it was.
    void prepare();

private:
    std::unique_ptr<SoundPlayer> m_player;
    QString m_source;
    /// Tells a player still loading that the slot is gone.
    std::shared_ptr<SoundSlot*> m_self;
};

} // namespace tamsel::ui
