#!/usr/bin/env python3
"""End to end, in the windowed game under a private Xvfb, driven by X pointer events:
boot (the app-open ad closed) -> home -> level 1, the tutorial, played as its ring shows
-> reward -> level complete -> level 2 -> lost on purpose (seven unmatched objects) ->
revived after a rewarded ad -> won -> home -> the shop -> 1,000 coins bought through the
store's dialog -> reward -> home. A picture of every screen goes to the output folder. Then a second run is killed (SIGKILL) at a moment drawn from the seed, and the saved
coins are checked against what the screens and the analytics log say was granted and
spent; a third run on the same data shows the same coins on its home screen.

    play_through.py --game build/asan/app/velmoth --out OUT [--seed N]

Exit 0 passed, 1 failed (the step is named; the last picture and answers are in OUT),
77 skipped (Xvfb, xdotool or import missing).
"""

import argparse
import collections
import json
import os
import random
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from velmoth_driver import (Channel, Driver, Game, Pointer, StepFailed, XServer,  # noqa: E402
                            coin_events, require_tools, saved_prefs)

# The ad network answers at once and its ads last no time, so they wait only for the
# player's close (the game's windowed test ads have a close button).
INSTANT_ADS = {"mobile_ads": {"initialize_after_ms": 0, "load_latency_ms": 0,
                              "show_duration_ms": 0, "paid_after_ms": 0}}
LEVEL_1_REWARD = 500
# The shop's row bought in the play-through: its product, the store dialog's title, its coins.
SHOP_ROW = "velmoth.coins_1000"
SHOP_ROW_TITLE = "1,000 Coins"
SHOP_ROW_COINS = 1000


def text_at(screen, path):
    return next((t["text"] for t in screen["texts"] if t["path"] == path), "")


def number_in(text):
    """The last whole number in a text ("<sprite=0> 800" gives 800), or None."""
    digits = re.findall(r"\d+", text)
    return int(digits[-1]) if digits else None


class Killed(Exception):
    """The run was killed at its drawn moment."""


def log(text):
    print(text, flush=True)


class KillingDriver(Driver):
    """A driver that kills its game (SIGKILL) at `kill_at` (monotonic seconds): at the first
    request after that moment it asks for the state once more, then kills, so `last_state`
    is what the game showed last."""

    kill_at = None
    last_state = None

    def ask(self, request):
        answer = super().ask(request)
        if self.kill_at is not None and time.monotonic() >= self.kill_at:
            self.last_state = super().ask("state")
            self.game.kill()
            raise Killed()
        return answer


class PlayThrough:
    """The scenario on one game; `checkpoint(name)` is called before each action."""

    def __init__(self, driver, checkpoint=lambda name: None):
        self.d = driver
        self.checkpoint = checkpoint
        self.granted = []  # (what, coins) as the screens said

    def step(self, name):
        self.d.step = name
        log(f"step: {name}")

    def state(self):
        return self.d.ask("state")

    # Ads may come between screens (the paced interstitial): each is pictured and closed.
    def through_ads_to(self, screen, picture_as=None, timeout=None):
        """Closes the ads that come until `screen` is on top, taking touches and standing
        still (its show animation over: the same rectangles a few frames apart)."""
        deadline = time.monotonic() + (timeout or self.d.timeout)
        prev = None
        while True:
            a = self.d.ask("all")
            ad = self.d.overlay_button(a, "Close")
            if ad:
                self.d.picture(picture_as or "ad")
                self.checkpoint("close an ad")
                self.d.tap_close_ad(ad[1])
                continue
            top = self.d.top_screen(a)
            if top and top["name"] == screen and a["interactable"] and self.d.still(top):
                shape = [b["rect"] for b in top["buttons"]]
                if prev is not None and prev == shape:
                    return top
                prev = shape
                self.d.frames(4)
                continue
            prev = None
            if time.monotonic() > deadline:
                raise StepFailed(self.d.step, f"waited for {screen}; last answer: "
                                              f"{json.dumps(a)[:3000]}")
            time.sleep(0.03)

    def wait_play(self, level):
        def ready(a):
            play = a.get("play")
            return (a["state"] == "gameplay" and play and play["level"] == level and
                    self.d.board_still(a) and self.d.screen_named(a, "PlayUI") and
                    all(o["resting"] for o in a["board"]["objects"]))
        self.d.wait(f"level {level} in play, its pile at rest", ready)

    def pick_triples(self, what):
        """Picks until board and holder are empty, completing the group the holder holds
        most of first, so the holder never fills."""
        while True:
            a = self.d.ask("all")
            if a.get("play") and a["board"]["on_board"] == 0 and not a["holder"]["objects"]:
                return
            if a["state"] != "gameplay" or not a.get("play") or a["play"]["over"]:
                return
            if not self.d.board_still(a):
                time.sleep(0.03)
                continue

            def choose(b):
                held = collections.Counter(o["id"] for o in b["holder"]["objects"])
                objects = b["board"]["objects"]
                return max(objects, key=lambda o: (held[o["id"]], -o["y"])) if objects else None
            self.checkpoint("pick")
            self.d.pick(choose, what)

    def run(self):
        d = self.d
        self.step("boot: the app-open ad")
        d.close_ad(timeout=120)
        d.picture("app-open-ad")
        _, close = d.close_ad()
        self.checkpoint("close the app-open ad")
        d.tap_close_ad(close)

        self.step("home")
        home = self.through_ads_to("HomeUI")
        d.picture("home")
        s = self.state()
        coins = s["coins"]
        if s["level"] != 1:
            raise StepFailed(d.step, f"a new player starts at level 1, not {s['level']}")
        if str(coins) not in d.texts(home):
            raise StepFailed(d.step, f"home shows no coin count {coins}: {d.texts(home)}")
        self.checkpoint("play")
        d.press("HomeUI", "BtnPlay")

        self.step("level 1: the tutorial")
        self.wait_play(1)
        d.picture("tutorial")
        tutorial_picks = 0
        while True:
            a = d.wait("the board at rest", lambda a: a if d.board_still(a) else None)
            if "tutorial" not in a["play"]:
                break
            ringed = [o for o in a["board"]["objects"] if o["tutorial"]]
            if not ringed:
                # The ring comes a frame after each step.
                d.frames(2)
                continue
            self.checkpoint("pick")
            d.pick(lambda b: next((o for o in b["board"]["objects"] if o["tutorial"]), None),
                   "the ringed object")
            tutorial_picks += 1
        log(f"  the tutorial led {tutorial_picks} picks")
        if tutorial_picks == 0:
            raise StepFailed(d.step, "the tutorial rang no object")
        self.pick_triples("the rest of level 1")

        self.step("level 1 reward")
        reward = self.through_ads_to("RewardUI")
        d.picture("reward")
        if not any(str(LEVEL_1_REWARD) in t for t in d.texts(reward)):
            raise StepFailed(d.step, f"the reward screen shows no {LEVEL_1_REWARD}: "
                                     f"{d.texts(reward)}")
        s = self.state()
        if s["coins"] != coins + LEVEL_1_REWARD or s["level"] != 2:
            raise StepFailed(d.step, f"after level 1: {s['coins']} coins at level {s['level']}, "
                                     f"expected {coins + LEVEL_1_REWARD} at level 2")
        coins = s["coins"]
        self.granted.append(("level 1", LEVEL_1_REWARD))
        self.checkpoint("claim")
        d.press("RewardUI", "BtnClaim")

        self.step("level 1 complete")
        self.through_ads_to("LevelCompleteUI")
        d.picture("level-complete-1")
        self.checkpoint("next")
        d.press("LevelCompleteUI", "BtnNext")

        self.step("level 2")
        deadline = time.monotonic() + d.timeout
        while True:
            a = d.ask("all")
            ad = d.overlay_button(a, "Close")
            if ad:
                d.picture("interstitial")
                d.tap_close_ad(ad[1])
                continue
            if ((a.get("play") or {}).get("level") == 2 and d.board_still(a) and
                    all(o["resting"] for o in a["board"]["objects"])):
                break
            if time.monotonic() > deadline:
                raise StepFailed(d.step, f"level 2 did not start: {json.dumps(a)[:3000]}")
            time.sleep(0.03)
        d.picture("level-2")

        self.step("level 2: lose with seven unmatched objects")
        a = d.ask("all")
        slots = a["holder"]["slots"]
        kinds = collections.Counter(o["id"] for o in a["board"]["objects"])
        for n in range(slots):
            def choose(b):
                held = collections.Counter(o["id"] for o in b["holder"]["objects"])
                fits = [o for o in b["board"]["objects"] if held[o["id"]] < 2]
                # Fewest of its kind in the holder first: pairs at most, never a three.
                return min(fits, key=lambda o: (held[o["id"]], o["id"])) if fits else None
            self.checkpoint("pick")
            d.pick(choose, f"unmatched object {n + 1} of {slots}")
        held = d.ask("holder")["objects"]
        counts = collections.Counter(o["id"] for o in held)
        if len(held) != slots or max(counts.values()) > 2:
            raise StepFailed(d.step, f"the holder should hold {slots} unmatched objects: {counts}")
        log(f"  holder: {dict(counts)} (board kinds {dict(kinds)})")

        self.step("game over")
        over = self.through_ads_to("GameOverUI")
        d.picture("game-over")
        if not d.ask("state")["play"]["over"]:
            raise StepFailed(d.step, "the game-over screen shows while play goes on")
        self.checkpoint("to the offer")
        d.press("GameOverUI", "FullHolder/BtnNext")
        offer = d.wait("the revive offer",
                       lambda a: (lambda t: t if t and t["name"] == "GameOverUI" and any(
                           "Offer/BtnWatchAd" in b["path"] and b["reachable"]
                           for b in t["buttons"]) else None)(d.top_screen(a)))
        d.picture("revive-offer")

        self.step("revive: rewarded ads for the price")
        price = number_in(text_at(offer, "Offer/BtnContinue/Price"))
        if price is None:
            raise StepFailed(d.step, f"the offer shows no price: {d.texts(offer)}")
        ads = 0
        while self.state()["coins"] < price:
            coins = self.state()["coins"]
            self.checkpoint("watch the ad")
            d.press("GameOverUI", "Offer/BtnWatchAd")
            d.close_ad()
            if ads == 0:
                d.picture("rewarded-ad")
            # The reward comes when the ad's countdown ends; the close may come before.
            d.wait("the ad's reward", lambda a: any(
                "Reward earned" in t["text"] for o in a["screens"]["overlays"]
                for t in o["texts"]))
            _, close = d.close_ad()
            self.checkpoint("close the rewarded ad")
            d.tap_close_ad(close)
            reward = self.through_ads_to("RewardUI")
            if ads == 0:
                d.picture("ad-reward")
            gained = self.state()["coins"] - coins
            if gained <= 0 or not any(str(gained) in t for t in d.texts(reward)):
                raise StepFailed(d.step, f"the ad paid {gained} coins; the screen says "
                                         f"{d.texts(reward)}")
            self.granted.append(("revive ad", gained))
            self.checkpoint("claim")
            d.press("RewardUI", "BtnClaim")
            offer = self.through_ads_to("GameOverUI")
            ads += 1
            if ads > 20:
                raise StepFailed(d.step, f"20 ads and still fewer coins than the price {price}")
        log(f"  {ads} rewarded ads paid for the revive at {price} coins")
        coins = self.state()["coins"]

        self.step("revive for coins")
        self.through_ads_to("GameOverUI")
        self.checkpoint("continue")
        d.press("GameOverUI", "Offer/BtnContinue")
        a = d.wait("play going on after the revive",
                   lambda a: a if a.get("play") and not a["play"]["over"] and d.board_still(a)
                   and (d.top_screen(a) or {}).get("name") == "PlayUI" and
                   not any(s["closing"] for s in a["screens"]["screens"]) else None)
        d.picture("revived")
        spent = coins - a["coins"]
        if spent <= 0:
            raise StepFailed(d.step, f"the revive cost {spent} coins")
        self.granted.append(("revive", -spent))
        coins = a["coins"]

        self.step("level 2: win")
        self.pick_triples("level 2")
        deadline = time.monotonic() + d.timeout
        piggy_seen = False
        while True:
            a = d.ask("all")
            top = d.top_screen(a)
            if top and top["name"] == "PiggyCollectUI" and not piggy_seen and d.still(top):
                d.picture("piggy-collect")
                piggy_seen = True
            if top and top["name"] == "LevelCompleteUI":
                break
            if time.monotonic() > deadline:
                raise StepFailed(d.step, f"no level-complete screen: {json.dumps(a)[:3000]}")
            time.sleep(0.03)
        if not piggy_seen:
            raise StepFailed(d.step, "level 2 pays into the piggy bank: its screen never showed")
        self.through_ads_to("LevelCompleteUI")
        d.picture("level-complete-2")
        s = self.state()
        if s["level"] != 3 or s["coins"] != coins:
            raise StepFailed(d.step, f"after level 2: level {s['level']}, {s['coins']} coins; "
                                     f"expected level 3, {coins} coins")
        self.checkpoint("home")
        d.press("LevelCompleteUI", "BtnHome")

        self.step("home again")
        home = self.through_ads_to("HomeUI", picture_as="interstitial-home")
        d.picture("home-again")
        s = self.state()
        if s["state"] != "home" or s["level"] != 3 or str(s["coins"]) not in d.texts(home):
            raise StepFailed(d.step, f"home should show level 3 and {s['coins']} coins: "
                                     f"{d.texts(home)}")
        coins = s["coins"]

        self.step("the shop")
        self.checkpoint("shop")
        d.press("HomeUI", "BtnShop")
        self.through_ads_to("ShopUI")
        d.picture("shop")
        self.checkpoint("buy")
        d.press("ShopUI", SHOP_ROW + "/BtnBuy")

        self.step("the store's dialog")
        dialog, buy = d.wait("the store's dialog with its Buy button",
                             lambda a: d.overlay_button(a, "StoreDialog/Panel/Buy"))
        said = [t["text"] for t in dialog["texts"]]
        if SHOP_ROW_TITLE not in said:
            raise StepFailed(d.step, f"the dialog does not name {SHOP_ROW_TITLE}: {said}")
        d.picture("store-dialog")
        d.click(buy["x"], buy["y"])

        self.step("the purchase's reward")
        reward = self.through_ads_to("RewardUI")
        d.picture("purchase-reward")
        gained = self.state()["coins"] - coins
        if gained != SHOP_ROW_COINS or not any(str(gained) in t for t in d.texts(reward)):
            raise StepFailed(d.step, f"the purchase paid {gained} coins, not {SHOP_ROW_COINS}; "
                                     f"the screen says {d.texts(reward)}")
        self.granted.append(("purchase", gained))
        d.press("RewardUI", "BtnClaim")
        self.through_ads_to("ShopUI")
        d.press("ShopUI", "BtnClose")

        self.step("home after the shop")
        home = self.through_ads_to("HomeUI")
        d.picture("home-after-shop")
        s = self.state()
        if s["coins"] != coins + SHOP_ROW_COINS or f"{s['coins']:,}" not in d.texts(home):
            raise StepFailed(d.step, f"home should show {coins + SHOP_ROW_COINS} coins: "
                                     f"{s['coins']}, {d.texts(home)}")
        return s


def start_game(args, x, folder, timeout):
    data = os.path.join(folder, "data", "velmoth")
    os.makedirs(data, exist_ok=True)
    settings = os.path.join(data, "sdk_settings.json")
    if not os.path.exists(settings):
        with open(settings, "w") as f:
            json.dump(INSTANT_ADS, f)
    game = Game(args.game, folder, x.display)
    ch = Channel(game, timeout)
    pointer = Pointer(x.display, timeout)
    return game, ch, pointer


def expected_coins(events, level):
    """Coins the log and the level account for: level 1's reward once it was won (the level
    was saved past it), and every coin change the analytics log names."""
    return (LEVEL_1_REWARD if level >= 2 else 0) + sum(e["after"] - e["before"] for e in events)


def check_log_chain(step, events):
    """Each logged change starts where the one before it ended (reward coins between)."""
    for prev, cur in zip(events, events[1:]):
        if cur["before"] not in (prev["after"], prev["after"] + LEVEL_1_REWARD):
            raise StepFailed(step, f"the log's coin changes do not chain: {prev} then {cur}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--seed", type=int, default=int(os.environ.get("VELMOTH_E2E_SEED", 7)))
    parser.add_argument("--timeout", type=float, default=120,
                        help="seconds any one wait may take (a loaded machine is slow)")
    parser.add_argument("--skip-kill", action="store_true")
    args = parser.parse_args()
    missing = require_tools("Xvfb", "xdotool", "import")
    if missing:
        print(f"SKIP: missing {', '.join(missing)} (scripts/setup.sh installs them)")
        return 77
    if not os.path.isfile(args.game):
        print(f"no game executable at {args.game}")
        return 1
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    rng = random.Random(args.seed)
    log(f"seed {args.seed}; pictures in {args.out}")
    started = time.monotonic()
    x = XServer()
    work = tempfile.mkdtemp(prefix="velmoth-e2e-")
    game = driver = None
    try:
        # --- the play-through ------------------------------------------------------------
        game, ch, pointer = start_game(args, x, os.path.join(work, "play"), args.timeout)
        driver = Driver(game, ch, pointer, args.out, timeout=args.timeout, log=log)
        final = PlayThrough(driver).run()
        events = coin_events(game.data_folder())
        check_log_chain("the coin log", events)
        shown = final["coins"]
        if expected_coins(events, final["level"]) != shown:
            raise StepFailed("the coin log", f"home shows {shown} coins; level 1's reward and "
                                             f"the log's changes make "
                                             f"{expected_coins(events, final['level'])}: {events}")
        ch.close()
        code = game.quit()
        saved = saved_prefs(game.data_folder())
        if code != 0 or saved.get("KEY_COIN") != shown or saved.get("CURRENT_LEVEL") != 3:
            raise StepFailed("quit and save", f"exit {code}; saved coins {saved.get('KEY_COIN')}, "
                                              f"level {saved.get('CURRENT_LEVEL')}; shown {shown}")
        log(f"play-through passed in {time.monotonic() - started:.0f} s: {shown} coins, "
            f"{len(driver.pictures)} pictures")

        if args.skip_kill:
            return 0
        # --- killed at a drawn moment -----------------------------------------------------
        points = ["close the app-open ad", "play", "pick", "claim", "next", "to the offer",
                  "watch the ad", "close the rewarded ad", "continue", "home"]
        kill_at = rng.choice(points)
        nth = rng.randint(1, 3) if kill_at in ("pick", "claim") else 1
        delay = rng.uniform(0.0, 1.5)
        log(f"kill run: SIGKILL {delay:.2f} s after checkpoint '{kill_at}' #{nth}")
        folder = os.path.join(work, "kill")
        game, ch, pointer = start_game(args, x, folder, args.timeout)
        kill_out = os.path.join(args.out, "kill")
        os.makedirs(kill_out)
        driver = KillingDriver(game, ch, pointer, kill_out, timeout=args.timeout, log=log)
        seen = collections.Counter()

        def checkpoint(name):
            seen[name] += 1
            if name == kill_at and seen[name] == nth:
                # The action goes on; the game dies `delay` seconds later, whatever it does.
                driver.kill_at = time.monotonic() + delay

        try:
            PlayThrough(driver, checkpoint).run()
            raise StepFailed("kill run", f"the run ended before the kill ('{kill_at}' #{nth})")
        except Killed:
            pass
        # The button may have been down at the kill; the X server keeps it so otherwise.
        pointer.up()
        last = driver.last_state
        log(f"  killed during '{driver.step}': it showed {last.get('coins')} coins at level "
            f"{last.get('level')} in its last answer")
        saved = saved_prefs(game.data_folder())
        events = coin_events(game.data_folder())
        check_log_chain("kill run: the coin log", events)
        coins = saved.get("KEY_COIN", 0)
        level = saved.get("CURRENT_LEVEL", 1)
        want = expected_coins(events, level)
        if coins != want:
            raise StepFailed("kill run: saved coins",
                             f"saved {coins} coins at level {level}; level 1's reward and the "
                             f"log's changes make {want}: {events}")
        if coins != last.get("coins"):
            raise StepFailed("kill run: saved coins",
                             f"saved {coins}, but the game showed {last.get('coins')} last")
        log(f"  saved: {coins} coins at level {level}, as shown and as logged")

        # The next run reads the same coins and shows them at home.
        game, ch, pointer = start_game(args, x, folder, args.timeout)
        driver = Driver(game, ch, pointer, kill_out, timeout=args.timeout, log=log)
        driver.step = "after the kill: home"
        _, close = driver.close_ad(timeout=args.timeout)
        driver.tap_close_ad(close)
        home = PlayThrough(driver).through_ads_to("HomeUI")
        driver.picture("home-after-kill")
        s = driver.ask("state")
        if s["coins"] != coins or str(coins) not in driver.texts(home):
            raise StepFailed(driver.step, f"the next run shows {s['coins']} coins "
                                          f"({driver.texts(home)}); saved {coins}")
        ch.close()
        game.quit()
        log(f"kill run passed; all in {time.monotonic() - started:.0f} s")
        return 0
    except StepFailed as failure:
        print(f"FAILED at {failure}", flush=True)
        if driver:
            name = "failed-" + re.sub(r"[^A-Za-z0-9]+", "-", failure.step).strip("-")
            try:
                path = driver.picture(name)
                print(f"last picture: {path}")
            except StepFailed:
                print(f"no last picture: the game has ended; see {args.out}")
            for request, answer in driver.ch.last.items():
                print(f"last '{request}' answer: {json.dumps(answer)[:4000]}")
        if game:
            print(game.output_tail())
        return 1
    finally:
        if game and game.running():
            game.kill()
        x.close()
        if not os.environ.get("VELMOTH_E2E_KEEP"):
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"kept {work}")


if __name__ == "__main__":
    sys.exit(main())
