/*
 * Gives the page a frozen window.__ORADEL__ object that sends commands to the native side and
 * hands native events to listeners. invoke posts the token, the command and its arguments as JSON,
 * then opens the answer's envelope: "ok" resolves the promise and "err" rejects it. Listeners sit
 * in a map by event name and then by id, which deliver walks for each entry of a batch. Batches
 * with a body pass through a promise chain, and a batch without one runs directly only while that
 * chain is empty.
 */
#pragma once
// The page-side half of the bridge, injected at document start into the main
// frame of the application's page. "@TOKEN@" is replaced by the per-process
// token that tells the native side a call came from this script,
// "@EVENT_BODY_PATH@" by where the page fetches a delivery's body.

namespace oradel::host::gtk {

// For the batch [["a",1],["out",3000,1],["log",2500,1]], "a" takes its payload from the entry,
// "out" takes body bytes 0 to 2999 and "log" bytes 3000 to 5499. Lengths count bytes, so the body
// is sliced before it is decoded. A failed fetch is logged and costs its whole batch, but the
// chain goes on. Listeners are called from a copy of the map's entries, so one may remove itself
// while it runs. base64 works in pieces of 32768 bytes because engines limit how many arguments
// apply can pass.
inline constexpr const char* kBridgeScript = R"JS((function () {
  if (window.__ORADEL__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.oradel;
  if (!channel) return;
  var post = channel.postMessage.bind(channel);
  var token = "@TOKEN@";
  var listeners = new Map();
  var nextId = 1;
  var queue = null;
  var utf8 = new TextDecoder();

  function dispatch(event, payload) {
    var m = listeners.get(event);
    if (!m) return;
    Array.from(m.entries()).forEach(function (entry) {
      try {
        entry[1]({ event: event, id: entry[0], payload: payload });
      } catch (err) {
        console.error("[" + event + "] listener failed:", err);
      }
    });
  }

  // An entry [event, length, 1] takes its text from the next length bytes of the body.
  function dispatchBatch(batch, bytes) {
    var at = 0;
    for (var i = 0; i < batch.length; i++) {
      var entry = batch[i], payload = entry[1];
      if (entry.length > 2) {
        payload = bytes ? utf8.decode(bytes.subarray(at, at + entry[1])) : "";
        at += entry[1];
      }
      dispatch(entry[0], payload);
    }
  }

  function asBytes(b) {
    if (b instanceof Uint8Array) return b;
    if (b instanceof ArrayBuffer) return new Uint8Array(b);
    if (ArrayBuffer.isView(b)) return new Uint8Array(b.buffer, b.byteOffset, b.byteLength);
    throw new TypeError("bytes must be an ArrayBuffer or a typed array");
  }

  // Typed arrays arrive on the native side as plain objects, so binary
  // payloads travel base64-encoded (never as arrays of numbers).
  function base64(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 0x8000)
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    return btoa(parts.join(""));
  }

  var bridge = {
    invoke: function (cmd, args, bytes) {
      var message;
      try {
        message = { token: token, cmd: String(cmd), args: JSON.stringify(args === undefined ? {} : args) };
        if (bytes !== undefined && bytes !== null) message.bytes64 = base64(asBytes(bytes));
      } catch (e) {
        return Promise.reject(String(e && e.message ? e.message : e));
      }
      return post(message).then(function (answer) {
        var a = JSON.parse(answer);
        if (Object.prototype.hasOwnProperty.call(a, "ok")) return a.ok;
        throw a.err;
      }, function (e) {
        throw String(e && e.message ? e.message : e);
      });
    },
    addListener: function (event, fn) {
      var id = nextId++;
      var m = listeners.get(event);
      if (!m) listeners.set(event, (m = new Map()));
      m.set(id, fn);
      return id;
    },
    removeListener: function (event, id) {
      var m = listeners.get(event);
      if (!m) return;
      m.delete(id);
      if (m.size === 0) listeners.delete(event);
    },
    // A batch with a body (large texts as raw bytes) waits for its fetch,
    // begun at once so that it loads while earlier output is still handled;
    // every later batch waits its turn, so events keep their order.
    deliver: function (batch, body) {
      if (body === undefined && !queue) return dispatchBatch(batch, null);
      var bytes = body === undefined ? null : fetch("@EVENT_BODY_PATH@" + body).then(function (r) {
        if (!r.ok) throw new Error("delivery " + body + ": " + r.status);
        return r.arrayBuffer();
      });
      var mine = (queue = (queue || Promise.resolve()).then(function () {
        return bytes;
      }).then(function (buffer) {
        dispatchBatch(batch, buffer ? new Uint8Array(buffer) : null);
      }).catch(function (err) {
        console.error("event delivery failed:", err);
      }).then(function () {
        if (queue === mine) queue = null;
      }));
    }
  };
  Object.defineProperty(window, "__ORADEL__", { value: Object.freeze(bridge), writable: false, configurable: false, enumerable: false });
})();
)JS";

}  // namespace oradel::host::gtk
