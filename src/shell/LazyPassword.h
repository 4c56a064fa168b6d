#pragma once
// A password that is read from the keyring only when something needs it, then kept for the run.
// A value that came from a stored name and was not replaced carries that name, so writing it back
// there is known to change nothing and asks the keyring for nothing.
#include <QString>
#include <functional>
#include <memory>

namespace kestrova {

class LazyPassword {
  public:
    using Loader = std::function<QString()>;

    LazyPassword() : LazyPassword(QString()) {}
    LazyPassword(const QString& value) : state_(std::make_shared<State>()) {
        state_->value = value;
        state_->loaded = true;
    }
    LazyPassword(const char* value) : LazyPassword(QString::fromUtf8(value)) {}

    // What settings value `source` holds; `load` runs at the first value().
    static LazyPassword Stored(const QString& source, Loader load) {
        LazyPassword p;
        p.state_->source = source;
        p.state_->load = std::move(load);
        p.state_->loaded = false;
        return p;
    }
    // Known already, e.g. the default of a value the file does not hold.
    static LazyPassword Stored(const QString& source, const QString& value) {
        LazyPassword p(value);
        p.state_->source = source;
        return p;
    }

    // Copies share the state: whichever reads first, the others have the value too.
    QString value() const {
        State& s = *state_;
        if (!s.loaded) {
            s.loaded = true;
            if (s.load) s.value = s.load();
            s.load = nullptr;
        }
        return s.value;
    }
    bool loaded() const { return state_->loaded; }
    // True when this is, unchanged, what settings value `name` holds (names compare without case).
    bool isStoredAs(const QString& name) const {
        return !state_->source.isEmpty() && state_->source.compare(name, Qt::CaseInsensitive) == 0;
    }

    friend bool operator==(const LazyPassword& a, const LazyPassword& b) {
        return a.state_ == b.state_ || a.value() == b.value();
    }
    friend bool operator==(const LazyPassword& a, const QString& b) { return a.value() == b; }
    friend bool operator==(const LazyPassword& a, const char* b) { return a.value() == QString::fromUtf8(b); }

  private:
    struct State {
        QString value;
        QString source;
        Loader load;
        bool loaded = true;
    };
    std::shared_ptr<State> state_;
};

}  // namespace kestrova
