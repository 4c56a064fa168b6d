#pragma once
// libvlc, found and opened at run time: nothing of the program links it, so a machine without it
// (or with one too old) runs without streaming. Only the entry points the player uses are taken.
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kestrova {

namespace vlc {
// libvlc's own types, opaque here.
struct Instance;
struct Media;
struct MediaPlayer;
struct LogContext;
struct TrackDescription {
    int id;
    char* name;
    TrackDescription* next;
};
enum MarqueeOption : unsigned { Enable = 0, Text, Color, Opacity, Position, Refresh, Size, Timeout, X, Y };

using LogCallback = void (*)(void* data, int level, const LogContext* ctx, const char* fmt, va_list args);
using LockCallback = void* (*)(void* opaque, void** planes);
using UnlockCallback = void (*)(void* opaque, void* picture, void* const* planes);
using DisplayCallback = void (*)(void* opaque, void* picture);
using FormatCallback = unsigned (*)(void** opaque, char* chroma, unsigned* width, unsigned* height,
                                    unsigned* pitches, unsigned* lines);
using CleanupCallback = void (*)(void* opaque);
}  // namespace vlc

// The entry points, named as libvlc names them.
#define KESTROVA_VLC_FUNCTIONS(X)                                                                      \
    X(const char*, libvlc_get_version, (void))                                                         \
    X(vlc::Instance*, libvlc_new, (int, const char* const*))                                           \
    X(void, libvlc_release, (vlc::Instance*))                                                          \
    X(void, libvlc_log_set, (vlc::Instance*, vlc::LogCallback, void*))                                 \
    X(vlc::Media*, libvlc_media_new_location, (vlc::Instance*, const char*))                           \
    X(void, libvlc_media_release, (vlc::Media*))                                                       \
    X(vlc::MediaPlayer*, libvlc_media_player_new, (vlc::Instance*))                                    \
    X(void, libvlc_media_player_release, (vlc::MediaPlayer*))                                          \
    X(void, libvlc_media_player_set_media, (vlc::MediaPlayer*, vlc::Media*))                           \
    X(int, libvlc_media_player_play, (vlc::MediaPlayer*))                                              \
    X(void, libvlc_media_player_stop, (vlc::MediaPlayer*))                                             \
    X(int, libvlc_media_player_is_playing, (vlc::MediaPlayer*))                                        \
    X(int, libvlc_media_player_get_state, (vlc::MediaPlayer*))                                         \
    X(int64_t, libvlc_media_player_get_time, (vlc::MediaPlayer*))                                      \
    X(void, libvlc_media_player_set_xwindow, (vlc::MediaPlayer*, uint32_t))                            \
    X(void, libvlc_video_set_callbacks,                                                                \
      (vlc::MediaPlayer*, vlc::LockCallback, vlc::UnlockCallback, vlc::DisplayCallback, void*))        \
    X(void, libvlc_video_set_format_callbacks,                                                         \
      (vlc::MediaPlayer*, vlc::FormatCallback, vlc::CleanupCallback))                                  \
    X(void, libvlc_video_set_key_input, (vlc::MediaPlayer*, unsigned))                                 \
    X(void, libvlc_video_set_mouse_input, (vlc::MediaPlayer*, unsigned))                               \
    X(void, libvlc_video_set_deinterlace, (vlc::MediaPlayer*, const char*))                            \
    X(int, libvlc_audio_get_volume, (vlc::MediaPlayer*))                                               \
    X(int, libvlc_audio_set_volume, (vlc::MediaPlayer*, int))                                          \
    X(void, libvlc_audio_set_mute, (vlc::MediaPlayer*, int))                                           \
    X(int, libvlc_audio_get_track_count, (vlc::MediaPlayer*))                                          \
    X(vlc::TrackDescription*, libvlc_audio_get_track_description, (vlc::MediaPlayer*))                 \
    X(void, libvlc_track_description_list_release, (vlc::TrackDescription*))                           \
    X(int, libvlc_audio_get_track, (vlc::MediaPlayer*))                                                \
    X(int, libvlc_audio_set_track, (vlc::MediaPlayer*, int))                                           \
    X(int, libvlc_video_take_snapshot, (vlc::MediaPlayer*, unsigned, const char*, unsigned, unsigned)) \
    X(int, libvlc_video_get_size, (vlc::MediaPlayer*, unsigned, unsigned*, unsigned*))                 \
    X(void, libvlc_video_set_marquee_string, (vlc::MediaPlayer*, unsigned, const char*))               \
    X(void, libvlc_video_set_marquee_int, (vlc::MediaPlayer*, unsigned, int))

// The version rule: 1.1.11 or later. The text is split at blanks, "." and "-"; its first three
// parts must be numbers.
bool VlcVersionUsable(std::string_view versionText);

class VlcLibrary {
  public:
    // The file libvlc 2 and 3 are installed as.
    static constexpr const char* kFileName = "libvlc.so.5";

    // Opens libvlc from folder when it holds kFileName, else from the system's library path.
    // Null when there is none, it lacks an entry point, or it is older than the rule allows;
    // why goes to *reason (never shown at start-up).
    static std::shared_ptr<VlcLibrary> Load(const std::string& folder, std::string* reason = nullptr);
    ~VlcLibrary();
    VlcLibrary(const VlcLibrary&) = delete;
    VlcLibrary& operator=(const VlcLibrary&) = delete;

    // The version text libvlc gives ("3.0.21 Vetinari").
    const std::string& version() const { return version_; }
    const std::string& path() const { return path_; }

#define KESTROVA_VLC_MEMBER(ret, name, args) ret(*name) args = nullptr;
    KESTROVA_VLC_FUNCTIONS(KESTROVA_VLC_MEMBER)
#undef KESTROVA_VLC_MEMBER

  private:
    VlcLibrary() = default;
    void* handle_ = nullptr;
    std::string version_;
    std::string path_;
};

}  // namespace kestrova
