#pragma once
// The page-side half of the bridge, injected at document start into the main
// frame of the application's page. "@TOKEN@" is replaced by the per-process
// token that tells the native side a call came from this script.

namespace oradel::host::gtk {

inline constexpr const char* kBridgeScript = R"JS((function () {
  if (window.__ORADEL__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.oradel;
  if (!channel) return;
  var post = channel.postMessage.bind(channel);
  var token = "@TOKEN@";
  var listeners = new Map();
  var nextId = 1;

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
    deliver: function (batch) {
      for (var i = 0; i < batch.length; i++) {
        var event = batch[i][0], payload = batch[i][1];
        var m = listeners.get(event);
        if (!m) continue;
        Array.from(m.entries()).forEach(function (entry) {
          try {
            entry[1]({ event: event, id: entry[0], payload: payload });
          } catch (err) {
            console.error("[" + event + "] listener failed:", err);
          }
        });
      }
    }
  };
  Object.defineProperty(window, "__ORADEL__", { value: Object.freeze(bridge), writable: false, configurable: false, enumerable: false });
})();
)JS";

}  // namespace oradel::host::gtk
