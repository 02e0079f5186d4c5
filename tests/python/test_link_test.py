# SPDX-License-Identifier: GPL-3.0-or-later
# rfreg.link_test between two rfreg-sim boards on ptys that share one simulated air,
# with the FIFO mode and CRC settings of tests/e2e/fifo_crc.cfg: the counts rfreg-cli
# link-test --json gives for the same boards, settings and seed; refusals before any
# frame; a board that goes away; Ctrl+C between packets.
import itertools
import json
import os
import signal
import threading
import time

import pytest

import rfreg
from conftest import cli

FIXTURE = os.path.join(os.path.dirname(__file__), "..", "e2e", "fifo_crc.cfg")
KEYS = ["sent", "received", "crc_errors", "damaged", "missed", "per", "per_low", "per_high",
        "bit_errors", "ber", "rssi_mean", "rssi_min", "rssi_max", "packets"]

_airs = itertools.count()


def air_pair(sim, tx_options=(), rx_options=()):
    """Two rfreg-sim on an air of this test alone."""
    air = f"py-{os.getpid()}-{next(_airs)}"
    return (sim("--air", air, *tx_options), sim("--air", air, *rx_options))


def without_times(result):
    """The result but each packet's time, which no two runs share."""
    out = dict(result)
    out["packets"] = [{k: v for k, v in p.items() if k != "ms"} for p in result["packets"]]
    return out


@pytest.mark.parametrize("payload_args,payload_kwargs", [
    ((), {}),
    (("--random", "7"), {"random": 7}),
])
def test_the_result_is_what_rfreg_cli_link_test_json_gives(sim, payload_args, payload_kwargs):
    noisy = ("--air-loss", "0.1", "--air-ber", "0.002", "--air-seed", "5")
    settings = rfreg.Settings.open(FIXTURE)
    py_tx, py_rx = air_pair(sim, rx_options=noisy)
    with rfreg.Board(py_tx.path) as tx, rfreg.Board(py_rx.path) as rx:
        result = rfreg.link_test(tx, rx, packets=60, settings=settings, **payload_kwargs)
        assert tx.status_text == "Link test Completed"
    cli_tx, cli_rx = air_pair(sim, rx_options=noisy)
    expected = json.loads(cli("link-test", "--tx", cli_tx.path, "--rx", cli_rx.path,
                              "--config", FIXTURE, "--packets", "60", "--json", *payload_args))

    assert isinstance(result, rfreg.LinkTestResult)
    assert list(result.keys()) == KEYS
    assert without_times(result) == without_times(expected)
    # The noise did its work: the comparison covers misses and bit errors.
    assert result["sent"] == 60 and 0 < result["missed"] < 60
    assert result["received"] + result["missed"] == 60
    # The same frames reached the receiver.
    assert py_rx.received()[2:] == cli_rx.received()[2:]


def test_a_payload_goes_in_every_packet_and_the_table_shows_the_counts(sim):
    tx_sim, rx_sim = air_pair(sim)
    with rfreg.Board(tx_sim.path) as tx, rfreg.Board(rx_sim.path) as rx:
        result = rfreg.link_test(tx, rx, packets=2, payload=bytes(range(100, 164)),
                                 settings=rfreg.Settings.open(FIXTURE))
    assert (result["sent"], result["received"], result["bit_errors"]) == (2, 2, 0)
    assert [p["result"] for p in result["packets"]] == ["ok", "ok"]
    assert result["rssi_mean"] == 90.0
    # Written once, a quarter a frame: the second packet carries the same bytes.
    assert [f for f in tx_sim.received() if f.startswith("$F")] == [
        "$F16465666768696A6B6C6D6E6F70717273\\x0D",
        "$F27475767778797A7B7C7D7E7F80818283\\x0D",
        "$F38485868788898A8B8C8D8E8F90919293\\x0D",
        "$F49495969798999A9B9C9D9E9FA0A1A2A3\\x0D",
    ]
    html = result._repr_html_()
    assert html.startswith("<table><tr><th>sent</th><th>received</th>")
    assert "<tr><td>2</td><td>ok</td><td>0</td><td>90</td>" in html


def test_a_receiver_on_another_frequency_misses_every_packet(sim):
    tx_sim, rx_sim = air_pair(sim)
    elsewhere = rfreg.Settings.open(FIXTURE)
    elsewhere.rf_mhz = 434.2
    with rfreg.Board(tx_sim.path) as tx, rfreg.Board(rx_sim.path) as rx:
        result = rfreg.link_test(tx, rx, packets=5, tx_settings=rfreg.Settings.open(FIXTURE),
                                 rx_settings=elsewhere)
    assert (result["sent"], result["received"], result["missed"]) == (5, 0, 5)
    assert result["per"] == 1.0
    assert result["ber"] is None and result["rssi_mean"] is None
    assert [p["rssi"] for p in result["packets"]] == [None] * 5


def test_wrong_settings_and_arguments_raise_value_error_before_any_frame(sim):
    tx_sim, rx_sim = air_pair(sim)
    fifo = rfreg.Settings.open(FIXTURE)
    cases = [
        ({}, "Transmitter settings cannot carry packets: FMS (0F) is Direct mode; the link "
             "test needs FIFO mode (FMS = 1)"),
        ({"tx_settings": fifo}, "Receiver settings cannot carry packets: FMS (0F) is Direct"),
        ({"settings": fifo, "tx_settings": fifo}, "settings excludes tx_settings"),
        ({"settings": fifo, "payload": b"\x01", "random": 1}, "payload and random exclude each other"),
        ({"settings": fifo, "payload": bytes(65)}, "a payload is 1 to 64 bytes, not 65"),
        ({"settings": fifo, "packets": 0}, "packets must be 1 to 1000000, not 0"),
    ]
    with rfreg.Board(tx_sim.path) as tx, rfreg.Board(rx_sim.path) as rx:
        before = (tx_sim.received(), rx_sim.received())
        for kwargs, message in cases:
            with pytest.raises(ValueError) as raised:
                rfreg.link_test(tx, rx, **kwargs)
            assert str(raised.value).startswith(message), kwargs
        with pytest.raises(ValueError, match="the link test needs two boards"):
            rfreg.link_test(tx, tx, settings=fifo)
        assert (tx_sim.received(), rx_sim.received()) == before


# Scan 2, Load All 89, payload 5, then 2 frames a packet for the transmitter: gone
# after packet 4's TX FIFO pointer reset. The receiver, 5 frames a packet: gone after
# packet 2's RX FIFO read.
@pytest.mark.parametrize("who,gone_after,message,sent", [
    ("tx", 2 + 89 + 5 + 2 * 3 + 1, "packet 4 of 10: the transmitter ({tx}) went away at the "
     "TX strobe", 3),
    ("rx", 2 + 89 + 3 * 5 + 2, "packet 2 of 10: the receiver ({rx}) went away at the RX FIFO "
     "read", 1),
])
def test_a_board_that_goes_away_raises_board_error_with_the_counts_so_far(
        sim, who, gone_after, message, sent):
    gone = ("--disconnect-after", str(gone_after))
    tx_sim, rx_sim = air_pair(sim, **{f"{who}_options": gone})
    with rfreg.Board(tx_sim.path) as tx, rfreg.Board(rx_sim.path) as rx:
        with pytest.raises(rfreg.BoardError) as raised:
            rfreg.link_test(tx, rx, packets=10, settings=rfreg.Settings.open(FIXTURE))
        error = raised.value
        assert error.command == "link-test"
        assert str(error).startswith(
            "link-test: Link test stopped at " + message.format(tx=tx.port, rx=rx.port))
        assert (error.summary["sent"], error.summary["received"]) == (sent, sent)
        assert len(error.summary["packets"]) == sent
        # The board still there is free again and answers on its own thread.
        there, there_sim = (rx, rx_sim) if who == "tx" else (tx, tx_sim)
        there.reset()
        gone_board = tx if who == "tx" else rx
        assert gone_board.connection == f"Board lost: {gone_board.port}"
    assert there_sim.received()[-1] == "$S0\\x0D"


def test_ctrl_c_stops_after_the_packet_in_progress(sim):
    tx_sim, rx_sim = air_pair(sim)
    main = threading.main_thread().ident
    settings = rfreg.Settings.open(FIXTURE)

    def interrupt_once_packets_run():
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and len(rx_sim.received()) < 2 + 89 + 40:
            time.sleep(0.01)
        signal.pthread_kill(main, signal.SIGINT)

    with rfreg.Board(tx_sim.path) as tx, rfreg.Board(rx_sim.path) as rx:
        helper = threading.Thread(target=interrupt_once_packets_run)
        helper.start()
        with pytest.raises(KeyboardInterrupt):
            rfreg.link_test(tx, rx, packets=100000, settings=settings)
        helper.join()
        assert tx.status_text == "Link test stopped"
        # The last packet was whole: both boards take the next test from its start.
        result = rfreg.link_test(tx, rx, packets=3, settings=settings)
    assert (result["sent"], result["received"], result["crc_errors"]) == (3, 3, 0)
