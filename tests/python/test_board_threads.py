# SPDX-License-Identifier: GPL-3.0-or-later
# A Board while it waits: other threads run, a second caller is told that the board
# is busy (also when it only reads the log or leaves a with block), each caller gets
# its own result or exception, and Ctrl+C ends a command after the exchange in
# progress. The board here is the test itself on a pty, so that every step waits on
# a frame, not on a clock.
import os
import select
import signal
import threading
import time
import tty

import pytest

import rfreg

ACK = b"$\x06\r"
# 57600 baud, 10 bits a byte: a reply that comes sooner than its frame takes on the
# wire cannot be its reply, and the module says so.
BYTE_TIME_S = 10 / 57600
# Only a hang guard: each frame comes as soon as the module sends it.
FRAME_GUARD_S = 60


class PtyBoard:
    """The board's side of a pty: reads frames and answers them as told."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)

    def frame(self):
        data = b""
        while not data.endswith(b"\r"):
            ready, _, _ = select.select([self.master], [], [], FRAME_GUARD_S)
            assert ready, "no frame came"
            data += os.read(self.master, 1)
        self.last = data
        return data

    def reply(self, data):
        """Answers the last frame, no sooner than a board on the wire could."""
        time.sleep(len(self.last) * BYTE_TIME_S)
        os.write(self.master, data)

    def ack(self):
        self.reply(ACK)

    def answer(self, count):
        frames = []
        for _ in range(count):
            frames.append(self.frame())
            self.ack()
        return frames

    def waiting(self):
        """What was sent and not yet read."""
        ready, _, _ = select.select([self.master], [], [], 0)
        return os.read(self.master, 4096) if ready else b""

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def greeted(board):
    """A Board on `board`, which answers the scan's test frame and device number."""
    scan = threading.Thread(target=board.answer, args=(2,))
    scan.start()
    b = rfreg.Board(board.path)
    scan.join()
    return b


@pytest.fixture
def pty_board():
    board = PtyBoard()
    b = greeted(board)
    yield board, b
    b.close()
    board.close()


def test_a_second_thread_is_told_while_the_board_waits(pty_board):
    board, b = pty_board
    outcome = []
    worker = threading.Thread(target=lambda: outcome.append(b.reset()))
    worker.start()
    # The reset frame is out: the worker waits for its reply without the GIL, and this
    # thread runs meanwhile.
    assert board.frame() == b"$S0\r"
    with pytest.raises(RuntimeError, match="one thread at a time"):
        b.tfr()
    board.ack()
    worker.join(FRAME_GUARD_S)
    assert outcome == [None]
    # Free again: this thread's command goes through.
    answer = threading.Thread(target=board.answer, args=(1,))
    answer.start()
    b.tfr()
    answer.join()


def test_ctrl_c_ends_load_all_after_the_exchange_in_progress(pty_board):
    board, b = pty_board
    main = threading.main_thread().ident
    sent = []

    def interrupt_on_third_frame():
        sent.extend(board.answer(2))
        sent.append(board.frame())
        signal.pthread_kill(main, signal.SIGINT)
        board.ack()

    helper = threading.Thread(target=interrupt_on_third_frame)
    helper.start()
    with pytest.raises(KeyboardInterrupt):
        b.load_all(rfreg.Settings())
    helper.join()
    assert sent[0] == b"$WC000020\r"
    assert len(sent) == 3 and board.waiting() == b""
    # The board takes the next command.
    answer = threading.Thread(target=board.answer, args=(1,))
    answer.start()
    b.reset()
    answer.join()


def test_a_busy_board_refuses_other_threads_reads_and_closing(pty_board):
    board, b = pty_board
    outcome = []
    worker = threading.Thread(target=lambda: outcome.append(b.reset()))
    worker.start()
    assert board.frame() == b"$S0\r"
    # The link thread writes the log, the status and the connection meanwhile; and a
    # with block that ends here must not close the port under the command.
    calls = {
        "log": lambda: b.log,
        "status_text": lambda: b.status_text,
        "connection": lambda: b.connection,
        "close": b.close,
        "__exit__": lambda: b.__exit__(None, None, None),
    }
    for name, call in calls.items():
        with pytest.raises(RuntimeError, match="one thread at a time"):
            call()
    board.ack()
    worker.join(FRAME_GUARD_S)
    assert outcome == [None] and not b.closed
    assert (b.log, b.status_text) == (" > Reset RF...\r\n ... Ok\r\n", "Reset Radio Completed")
    assert b.connection == f"Board: {board.path}"
    # Free again: the port was left open, and __exit__ closes it as close() does.
    answer = threading.Thread(target=board.answer, args=(1,))
    answer.start()
    b.tfr()
    answer.join()
    assert b.__exit__(None, None, None) is False
    assert b.closed and board.waiting() == b""
    assert b.status_text == "Tx FIFO Reset Pointer Completed"


def test_two_threads_calling_at_once_each_get_their_own_result():
    first, second = PtyBoard(), PtyBoard()
    boards = [greeted(first), greeted(second)]
    values = {}

    def read(name, b):
        values[name] = b.read("00")["value"]

    threads = [threading.Thread(target=read, args=(name, b)) for name, b in zip("ab", boards)]
    for thread in threads:
        thread.start()
    # Both reads are out before either is answered, and the later one is answered first.
    assert first.frame() == second.frame() == b"$RC00\r"
    second.reply(b"$0022\r")
    first.reply(b"$0011\r")
    for thread in threads:
        thread.join(FRAME_GUARD_S)
    assert values == {"a": 0x11, "b": 0x22}
    for b in boards:
        b.close()
    first.close()
    second.close()


def test_an_exception_on_the_link_thread_is_raised_to_the_caller():
    with rfreg.Board("sim") as b:
        # Raised on the main thread and on another one; the interpreter and the
        # board's thread live on, and the next command runs.
        with pytest.raises(RuntimeError, match="^on the main thread$"):
            b._raise_on_link_thread("on the main thread")
        raised = []

        def other():
            try:
                b._raise_on_link_thread("on another thread")
            except RuntimeError as e:
                raised.append(str(e))

        thread = threading.Thread(target=other)
        thread.start()
        thread.join(FRAME_GUARD_S)
        assert raised == ["on another thread"]
        b.reset()
        assert b.status_text == "Reset Radio Completed"
