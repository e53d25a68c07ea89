// A file the program cannot write, also when the tests run as root.
import { spawnSync } from 'node:child_process';
import { chmodSync } from 'node:fs';

// Root writes through any mode bits; the immutable flag stops it too.
// False when this file system cannot keep root out.
export function makeReadOnly(file) {
  chmodSync(file, 0o444);
  return process.getuid() !== 0 || spawnSync('chattr', ['+i', file]).status === 0;
}

export function makeWritable(file) {
  if (process.getuid() === 0) spawnSync('chattr', ['-i', file]);
  chmodSync(file, 0o644);
}
