#pragma once
// What the program asks of the player that shows a stream. The libvlc player is one; tests use a
// fake. Every call comes from the UI thread.
#include <string>
#include <vector>

namespace kestrova {

// One entry of the player's audio-track list, in the player's order.
struct AudioTrack {
    int id = 0;
    std::string name;
};

enum class PlayerState { Idle, Opening, Buffering, Playing, Paused, Stopped, Ended, Error };

// The text shown over the video and its options, applied in this order.
struct Marquee {
    std::string text;  // UTF-8, "%%" for one "%"
    int opacity = 255;
    int x = 20;
    int y = 20;
    int refresh = 0;
    int size = 0;
    int timeoutMs = 500;
};

class Player {
  public:
    virtual ~Player() = default;

    virtual void stop() = 0;
    // Starts playing the address; false when the player could not even take it.
    virtual bool play(const std::string& address) = 0;
    virtual PlayerState state() = 0;
    virtual bool isPlaying() = 0;
    // How far the stream has played, in milliseconds; 0 until its pictures and sound run.
    virtual long long timeMs() = 0;

    // An empty mode switches deinterlacing off.
    virtual void setDeinterlace(const std::string& mode) = 0;

    // 0 to 100; negative while the player has no audio output to ask.
    virtual int volume() = 0;
    virtual void setVolume(int volume) = 0;
    virtual void setMute(bool on) = 0;

    virtual int audioTrackCount() = 0;
    virtual std::vector<AudioTrack> audioTracks() = 0;
    virtual int audioTrack() = 0;
    virtual void setAudioTrack(int id) = 0;

    // Asks for a picture of the video at its own size, written to path as PNG. The file appears
    // later (or never); false when the player has no video to take it from.
    virtual bool takeSnapshot(const std::string& path) = 0;
    // The video's height, 0 while there is none.
    virtual int videoHeight() = 0;
    virtual void showMarquee(const Marquee& m) = 0;
};

}  // namespace kestrova
