#pragma once
// A player that records what it is asked and answers from its fields.
#include <string>
#include <vector>

#include "Player.h"
#include "StreamController.h"

namespace kestrova::test {

class FakePlayer : public Player {
  public:
    void stop() override {
        calls.push_back("stop");
        playing = false;
        currentState = PlayerState::Stopped;
    }
    bool play(const std::string& address) override {
        calls.push_back("play");
        addresses.push_back(address);
        if (!accepts) return false;
        currentState = PlayerState::Opening;
        return true;
    }
    PlayerState state() override { return currentState; }
    bool isPlaying() override { return playing; }
    long long timeMs() override { return playing ? 1000 : 0; }
    void setDeinterlace(const std::string& mode) override {
        calls.push_back("deinterlace " + (mode.empty() ? std::string("off") : mode));
        deinterlace = mode;
    }
    int volume() override { return vol; }
    void setVolume(int v) override {
        calls.push_back("volume " + std::to_string(v));
        vol = v;
    }
    void setMute(bool on) override {
        calls.push_back(on ? "mute on" : "mute off");
        muted = on;
    }
    int audioTrackCount() override { return trackCount; }
    std::vector<AudioTrack> audioTracks() override { return tracks; }
    int audioTrack() override { return currentTrack; }
    void setAudioTrack(int id) override { currentTrack = id; }
    bool takeSnapshot(const std::string& path) override {
        snapshots.push_back(path);
        return hasVideo;
    }
    int videoHeight() override { return height; }
    void showMarquee(const Marquee& m) override { marquees.push_back(m); }

    std::vector<std::string> calls;
    std::vector<std::string> addresses;
    bool accepts = true;
    PlayerState currentState = PlayerState::Idle;
    bool playing = false;
    std::string deinterlace = "unset";
    int vol = 50;
    bool muted = false;
    int trackCount = 0;
    std::vector<AudioTrack> tracks;
    int currentTrack = -1;
    bool hasVideo = true;
    std::vector<std::string> snapshots;
    int height = 576;
    std::vector<Marquee> marquees;
};

class MemoryDeinterlaceStore : public DeinterlaceStore {
  public:
    std::optional<std::string> read() override { return value; }
    void write(const std::string& v) override { value = v; }
    std::optional<std::string> value;
};

class RecordingStreamView : public StreamView {
  public:
    void layoutForStart() override { ++layouts; }
    void update(const StreamPanelState& s) override {
        last = s;
        ++updates;
    }
    int layouts = 0;
    int updates = 0;
    StreamPanelState last;
};

}  // namespace kestrova::test
