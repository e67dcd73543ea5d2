// The all-subsets run on a worker pool. The products of different subsets
// are independent: workers compute them ahead, each in a workspace of its
// own, and record what each product writes; the main thread plays the
// records back strictly in step order and does all bookkeeping itself, so
// the output is byte for byte that of the sequential run.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/checked.h"
#include "subsets.h"
#include "varnel.h"

namespace varnel {

namespace {

// The steps 1 .. 2^n - 1 of the run, computed by worker threads at most a
// window of steps ahead of the main thread, and handed to it in step order.
// Workers take the steps in batches, and hand in a batch's outcomes at once,
// so that small products do not wait on the lock.
class StepPool {
public:
    StepPool(Varnel& v, int threads)
        : v_(v), n_(v.facts.numdirfacts), laststep_((int64_t{1} << n_) - 1), window_(int64_t{64} * threads) {
        try {
            for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~StepPool() { stop(); }
    StepPool(const StepPool&) = delete;
    StepPool& operator=(const StepPool&) = delete;

    // The outcome of the next step; waits until a worker has handed it in.
    std::unique_ptr<StepOutcome> next() {
        if (mine_.empty()) {
            std::unique_lock<std::mutex> lock(mu_);
            cv_.wait(lock, [&] { return !ready_.empty() && ready_.front(); });
            while (!ready_.empty() && ready_.front()) {
                mine_.push_back(std::move(ready_.front()));
                ready_.pop_front();
                ++base_;
            }
            cv_.notify_all();
        }
        std::unique_ptr<StepOutcome> o = std::move(mine_.front());
        mine_.pop_front();
        return o;
    }

private:
    static constexpr int64_t batch = 8;

    // Tells the workers to end, and waits for them.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            quit_ = true;
        }
        cv_.notify_all();
        for (auto& th : workers_) th.join();
        workers_.clear();
    }

    // The first step of the next batch; false when the run is over or
    // every step is taken.
    bool claim(int64_t& first) {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return quit_ || next_ > laststep_ || next_ < base_ + window_; });
        if (quit_ || next_ > laststep_) return false;
        first = next_;
        next_ = std::min(next_ + batch, laststep_ + 1);
        return true;
    }

    // Step s in workspace ws: the outcome with its records, or with the
    // error stop or abnormal end that ended it. False when the product is no
    // longer wanted.
    bool compute(Workspace& ws, int64_t s, StepOutcome& o) {
        selectionofstep(n_, s, ws.effective, ws.numeffective);
        std::copy(std::begin(ws.effective), std::end(ws.effective), std::begin(o.effective));
        Product p{v_.store, v_.facts, v_.opts, ws, o.first};
        p.cancel = &quit_;
        try {
            elaborate(p, static_cast<int32_t>(s), o);
            if (o.allowed && v_.opts.listing) {
                Product q{v_.store, v_.facts, v_.opts, ws, o.second};
                prntbl(q);
            }
        } catch (const ErrorStop& e) {
            o.stop = e;
        } catch (const platform::AbnormalEnd& e) {
            o.abend = e;
        } catch (const std::bad_alloc&) {
            o.abend = platform::AbnormalEnd{203, "Runtime error 203 (out of memory)"};
        } catch (const Abandoned&) {
            return false;
        }
        return true;
    }

    // Puts the outcomes of the steps first, first + 1, ... in their places.
    void handin(int64_t first, std::vector<std::unique_ptr<StepOutcome>>& done) {
        std::lock_guard<std::mutex> lock(mu_);
        for (size_t k = 0; k < done.size(); ++k) {
            const size_t at = static_cast<size_t>(first + static_cast<int64_t>(k) - base_);
            if (ready_.size() <= at) ready_.resize(at + 1);
            ready_[at] = std::move(done[k]);
        }
        cv_.notify_all();
    }

    void work() {
        auto ws = std::make_unique<Workspace>();
        ws->capacity = v_.ws.capacity;
        std::vector<std::unique_ptr<StepOutcome>> done;
        int64_t first;
        while (claim(first)) {
            const int64_t last = std::min(first + batch - 1, laststep_);
            done.clear();
            for (int64_t s = first; s <= last; ++s) {
                auto o = std::make_unique<StepOutcome>();
                if (!compute(*ws, s, *o)) return;
                const bool ended = o->stop || o->abend;
                done.push_back(std::move(o));
                if (ended) break;  // the run ends there; later steps are not needed
            }
            handin(first, done);
        }
    }

    Varnel& v_;
    const int32_t n_;
    const int64_t laststep_;
    const int64_t window_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<StepOutcome>> ready_;  // outcomes of steps from base_ on, or null
    int64_t base_ = 1;                                 // the next step for the main thread
    int64_t next_ = 1;                                 // the next step for a worker
    std::atomic<bool> quit_{false};
    std::deque<std::unique_ptr<StepOutcome>> mine_;   // taken from ready_, in step order
    std::vector<std::thread> workers_;
};

}  // namespace

void runparallel(Varnel& v, Tally& t, int32_t numsubsets, int threads) {
    const int64_t laststep = (int64_t{1} << v.facts.numdirfacts) - 1;
    StepPool pool(v, threads);
    for (int64_t s = 1; s <= laststep; ++s) {
        std::unique_ptr<StepOutcome> o = pool.next();
        t.step = platform::add32(t.step, 1);
        if (o->allowed || o->stop || o->abend) {
            if (o->allowed) t.elaborated = platform::add32(t.elaborated, 1);
            o->first.replay(v.rep);
            if (o->stop) throw *o->stop;
            if (o->abend) throw *o->abend;
            account(v, t, *o);
            o->second.replay(v.rep);
        } else {
            disregard(v, t, *o);
        }
        closestep(v, t, o->proginterval, numsubsets);
    }
}

}  // namespace varnel
