#pragma once
// The player over libvlc: one instance with the stream's start options and one media player, its
// picture in a window of the program (X11) or handed over as frames.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Player.h"
#include "VideoFrames.h"
#include "VlcLibrary.h"

namespace kestrova {

// The instance's start options for a libvlc of that version text: the receiver's stream wants long
// caches and reconnects; the title (the address, with the login) is never drawn over the video,
// and from libvlc 3 on, which keeps logins, a login is never looked up in or stored to the
// desktop's keyring. (libvlc 2 refuses options it does not know.)
std::vector<std::string> StreamStartOptions(std::string_view version);

class VlcPlayer : public Player {
  public:
    // extraOptions follow the start options (tests choose dummy outputs). Null when libvlc
    // refuses the options.
    static std::unique_ptr<VlcPlayer> Create(std::shared_ptr<VlcLibrary> lib,
                                             const std::vector<std::string>& extraOptions = {});
    ~VlcPlayer() override;

    // Where the picture goes: an X11 window of the program, or frames. Takes effect at the next play.
    void setXWindow(uint32_t window);
    void setFrames(std::shared_ptr<VideoFrames> frames);

    void stop() override;
    bool play(const std::string& address) override;
    PlayerState state() override;
    bool isPlaying() override;
    long long timeMs() override;
    void setDeinterlace(const std::string& mode) override;
    int volume() override;
    void setVolume(int volume) override;
    void setMute(bool on) override;
    int audioTrackCount() override;
    std::vector<AudioTrack> audioTracks() override;
    int audioTrack() override;
    void setAudioTrack(int id) override;
    bool takeSnapshot(const std::string& path) override;
    int videoHeight() override;
    void showMarquee(const Marquee& m) override;

    const VlcLibrary& library() const { return *lib_; }

  private:
    VlcPlayer(std::shared_ptr<VlcLibrary> lib, vlc::Instance* instance, vlc::MediaPlayer* player);

    std::shared_ptr<VlcLibrary> lib_;
    vlc::Instance* instance_;
    vlc::MediaPlayer* mp_;
    std::shared_ptr<VideoFrames> frames_;
};

}  // namespace kestrova
