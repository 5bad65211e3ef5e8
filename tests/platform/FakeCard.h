// FakeCard: a sound card behind the headless backend whose "OpenAL" device can go away, not open,
// open slowly, or hold an open or a close as a sound server that never answers does.
#pragma once

#include "LoopbackAudio.h"
#include "ThreadLook.h"
#include "platform/audio/SilentAudioDevice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vsm::test {

// It counts what the game's own thread (the one that made it) opened and closed of its devices. Its
// devices hold it, so that one left open past its backend's end (the fault a test looks for) still
// counts its close instead of touching what is gone.
class FakeCard : public std::enable_shared_from_this<FakeCard> {
  public:
    class Device final : public SilentAudioDevice {
      public:
        explicit Device(std::shared_ptr<FakeCard> card) : card_(std::move(card)) { card_->live++; }
        ~Device() override {
            if (!card_->displayEnded) card_->closedOnScreen++;
            Device* self = this;
            card_->newest.compare_exchange_strong(self, nullptr);
            card_->WhileClosesHeld();
            if (std::this_thread::get_id() == card_->game_) card_->closedByTheGame++;
            card_->live--;
        }
        std::string Name() const override { return "OpenAL"; }
        bool Lost() const override { return card_->lost; }
        void Start(int voice, const std::shared_ptr<TSound>& sound, bool paused) override {
            started.push_back({voice, sound, paused});
            SilentAudioDevice::Start(voice, sound, paused);
        }

        // Each sound started on it, in order: for the game's thread to look at once it holds it.
        struct Started {
            int voice;
            std::shared_ptr<TSound> sound;
            bool paused;
        };
        std::vector<Started> started;

      private:
        std::shared_ptr<FakeCard> card_;
    };

    // The backend's open of an "OpenAL" device: null when the card is not there.
    std::unique_ptr<AudioDevice> Open() {
        if (std::this_thread::get_id() == game_) triedByTheGame++;
        {
            std::unique_lock<std::mutex> lock(mu_);
            inside_ = true;
            changed_.notify_all();
            // Held 20 s at most: an open on the game's own thread would otherwise never come back.
            if (!changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !hold_; })) hold_ = false;
            inside_ = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(openTakesMs.load()));
        // All the opening thread ran or waited for a core since it started, this open included.
        openerBusy = RanOrWaited();
        tries++;
        if (!cardThere) return nullptr;
        opened++;
        lost = false;
        auto device = std::make_unique<Device>(shared_from_this());
        newest = device.get();
        return device;
    }

    // Opens from now on wait until Release, or for 20 s.
    void Hold() { Set(hold_, true); }
    void Release() { Set(hold_, false); }
    // Whether an open is held, waiting up to 10 s for one to come.
    bool HeldOpen() { return Comes(inside_); }
    // Closes from now on wait until ReleaseCloses, or for 20 s.
    void HoldCloses() { Set(holdClose_, true); }
    void ReleaseCloses() { Set(holdClose_, false); }
    // Whether a close is held, waiting up to 10 s for one to come.
    bool HeldClose() { return Comes(insideClose_); }

    std::atomic<bool> cardThere = true;
    std::atomic<bool> lost = false; // the device opened last went away
    std::atomic<int> openTakesMs = 0;
    std::atomic<int> tries = 0; // of opening an OpenAL device
    std::atomic<int> opened = 0;
    std::atomic<int> live = 0; // devices opened and not closed
    std::atomic<int> triedByTheGame = 0;
    std::atomic<int> closedByTheGame = 0;
    // What the thread of the last open had run or waited for a core when its open came back.
    std::atomic<std::chrono::nanoseconds> openerBusy{};
    // The device opened last, until it closes: what its voices play, for the game's thread to look at.
    std::atomic<Device*> newest = nullptr;
    // Whether the backend's window has left the screen (its EndDisplay), and how many of the
    // devices' closes began while it was still there.
    std::atomic<bool> displayEnded = false;
    std::atomic<int> closedOnScreen = 0;

  private:
    void Set(bool& flag, bool value) {
        const std::lock_guard<std::mutex> lock(mu_);
        flag = value;
        changed_.notify_all();
    }
    bool Comes(const bool& flag) {
        std::unique_lock<std::mutex> lock(mu_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return flag; });
    }
    void WhileClosesHeld() {
        std::unique_lock<std::mutex> lock(mu_);
        insideClose_ = true;
        changed_.notify_all();
        if (!changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !holdClose_; }))
            holdClose_ = false;
        insideClose_ = false;
    }

    const std::thread::id game_ = std::this_thread::get_id();
    std::mutex mu_;
    std::condition_variable changed_;
    bool hold_ = false, inside_ = false;
    bool holdClose_ = false, insideClose_ = false;
};

// The headless backend with its "OpenAL" devices opened on a FakeCard; whose sound, as the real
// backend's, may wait on another process.
class FakeCardBackend final : public HeadlessWithAudio {
  public:
    explicit FakeCardBackend(std::shared_ptr<FakeCard> card) : card_(std::move(card)) {}
    std::unique_ptr<AudioDevice> OpenAudio(const std::string& driver) override {
        if (driver != "OpenAL") return HeadlessAudio(driver);
        std::unique_ptr<AudioDevice> device = card_->Open();
        // Touched after the open, as a real backend may be: one replaced while its open was held is
        // then touched after its end, which the sanitizers see.
        opens_++;
        return device;
    }
    void EndDisplay() override { card_->displayEnded = true; }

  private:
    std::shared_ptr<FakeCard> card_;
    int opens_ = 0;
};

// Installs a FakeCardBackend over a new card (the device open before is closed) and returns the card.
inline std::shared_ptr<FakeCard> UseFakeCard() {
    auto card = std::make_shared<FakeCard>();
    InstallBackend(std::make_unique<FakeCardBackend>(card));
    return card;
}

} // namespace vsm::test
